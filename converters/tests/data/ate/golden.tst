! Board 42
N$		Brenvok
N$		  qorVECTOR Version 18.0.1
N$		Generated for in-circuit programming; regenerate it after any change to the chain.
N$  2 devices in the JTAG daisychain.
N$  Device#1 TK4064: /designs/a.jed  Erase,Program,Verify
N$  Device#2 TK1532: /designs/b.isc  Program
N$BRENVOK_NOTE "DEVICE" "TK4064, TK1532"
N$BRENVOK_NOTE "CHECKSUM" "1A2B, DEADBEEF"
N$  Pins Name and order are  TCK  TMS  TDI  TDO  BSCAN
N$  Begin file Tue Nov 14 22:13:20 2023
This is a note line
N$Program the chain
C10X0
C10X0
C00X0
n$ wait 10
C01H0
C10L0
000X0
n$ wait 500us
C00X0
n$ wait 25
N$ End of Chain
N$ end file Tue Nov 14 22:13:20 2023
N$ Total qorVECTOR count = 7
