This is a note line
!Program the chain! trailing
01C0X
01C0X
00C0X
n$ wait 10
00C1H
01C0L
0000X
n$ wait 500us
00C0X
n$ wait 25
