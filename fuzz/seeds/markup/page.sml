<body face=DEFAULT_GUI_FONT bgcolor=COLOR_BTNFACE><center><h4 color=800000><u>Title</u></h></center><br>Some %41 text <b>bold</b> <font color="#00FF00" size=12 face="Deja
Vu">green</font><br></body>