<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE SVF_Plus SYSTEM "SVF_Plus.dtd">
<!-- The algorithm of the Orbit CPLDs: a fuse array of RowWidth rows of
     ColWidth fuses, erased, programmed, verified and read back row by row;
     the USERCODE, programmed with the rows; the ID code. Instructions:
     0x16 IDCODE, 0x17 USERCODE (written in programming mode), 0xE1
     ADDRESS, 0xE2 PROGRAM, 0xE3 VERIFY, 0xE5 STATUS, 0xE8 ENABLE, 0xED
     ERASE, 0xEF DISABLE, 0xFF BYPASS. -->
<SVF_Plus version="1.0">
	<Header>
		<Device name="DEVICE_NAME"/>
	</Header>
	<Setup>
		<StackSize>32</StackSize>
		<Interface protocol="JTAG_1149.1">
			TRST = HIGH;
			TMS = HIGH;
			TCK = LOW;
			TDI = LOW;
		</Interface>
	</Setup>
	<Parameter>
		<Instruction_Length value="INSTRUCTION_REGISTER_LENGTH"/>
		<Row_Width value="DEVICE_ROW_WIDTH"/>
		<Address_Length value="ADDRESS_LENGTH"/>
		<ID_Length value="DEVICE_ID_LENGTH"/>
		<Usercode_Length value="DEVICE_USERCODE_LENGTH"/>
		<PWP value="PROGRAMING_PULSE_WIDTH"/>
		<PWE value="ERASE_PULSE_WIDTH"/>
		<PWV value="VERIFY_PULSE_WIDTH"/>
		<TotalFuse value="TOTAL_FUSE_MAP"/>
	</Parameter>
	<Data>
		<DataField name="ID_TDO">
			<FieldBlock row_width="DEVICE_ID_LENGTH"
				>ID_DATA</FieldBlock>
		</DataField>
		<DataField name="ID_MASK">
			<FieldBlock row_width="DEVICE_ID_LENGTH"
				>DEVICE_ID_MASK</FieldBlock>
		</DataField>
	</Data>
	<Operation_List label="Default">
		"Erase,Program,Verify" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter programming mode,
			fnErase [ERASE] ! Erase the fuse array, fnProgram [PROGRAM] ! Program the fuse rows,
			fnVerify [VERIFY] ! Verify the fuse rows, fnExit ! Leave programming mode };
		"Verify Only" = { fnInit, fnCheckID, fnEnable, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"Erase Only" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array, fnExit };
		"Read and Save JEDEC" = { fnInit, fnCheckID, fnEnable, fnReadBack [READ] ! Read the fuse rows back,
			fnSave ! Save the rows read, fnExit };
		"Calculate Checksum" = { fnInit, fnCheckID, fnEnable, fnReadBack [READ] ! Read the fuse rows back,
			fnSave ! Save the rows read for the sum, fnExit };
		"Display ID" = { fnInit, fnDisplayID ! Read the ID code and save it };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"Verify USERCODE" = { fnInit, fnVerifyUsercode ! Compare the USERCODE with the data file's };
	</Operation_List>
	<!-- The lists the SVF builders select, by their place after the
	     default one. An SVF file keeps no read: the read-back and the
	     checksum are left out of them, and so refused. -->
	<Operation_List label="SVF">
		"Erase,Program,Verify" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter programming mode,
			fnErase [ERASE] ! Erase the fuse array, fnProgram [PROGRAM] ! Program the fuse rows,
			fnVerify [VERIFY] ! Verify the fuse rows, fnExit ! Leave programming mode };
		"Verify Only" = { fnInit, fnCheckID, fnEnable, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"Erase Only" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array, fnExit };
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"Erase,Program,Verify,Secure" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter programming mode,
			fnErase [ERASE] ! Erase the fuse array, fnProgram [PROGRAM] ! Program the fuse rows,
			fnVerify [VERIFY] ! Verify the fuse rows, fnSecure ! Set the security bit,
			fnExit ! Leave programming mode };
		"Verify ID" = { fnInit, fnCheckID ! Check the ID code };
		"Program Only" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgram [PROGRAM] ! Program the fuse rows, fnExit };
	</Operation_List>
	<Operation_List label="SVF Sequential Framed">
		"Erase,Program,Verify" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter programming mode,
			fnErase [ERASE] ! Erase the fuse array, fnProgram [PROGRAM] ! Program the fuse rows,
			fnVerify [VERIFY] ! Verify the fuse rows, fnExit ! Leave programming mode };
		"Verify Only" = { fnInit, fnCheckID, fnEnable, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"Erase Only" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array, fnExit };
		"Display ID" = { fnInit, fnDisplayID ! Read the ID code and save it };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"Read and Save JEDEC" = { fnInit, fnCheckID, fnEnable, fnReadBack [READ] ! Read the fuse rows back,
			fnSave ! Save the rows read, fnExit };
		"Calculate Checksum" = { fnInit, fnCheckID, fnEnable, fnReadBack [READ] ! Read the fuse rows back,
			fnSave ! Save the rows read for the sum, fnExit };
		"Verify USERCODE" = { fnInit, fnVerifyUsercode ! Compare the USERCODE with the data file's };
	</Operation_List>
	<Operation_List label="SVF Sequential Unframed">
		"Erase,Program,Verify" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter programming mode,
			fnErase [ERASE] ! Erase the fuse array, fnProgram [PROGRAM] ! Program the fuse rows,
			fnVerify [VERIFY] ! Verify the fuse rows, fnExit ! Leave programming mode };
		"Verify Only" = { fnInit, fnCheckID, fnEnable, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"Erase Only" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array, fnExit };
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<Operation_List label="Standard">
		"Erase,Program,Verify" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter programming mode,
			fnErase [ERASE] ! Erase the fuse array, fnProgram [PROGRAM] ! Program the fuse rows,
			fnVerify [VERIFY] ! Verify the fuse rows, fnExit ! Leave programming mode };
		"Verify Only" = { fnInit, fnCheckID, fnEnable, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"Erase Only" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array, fnExit };
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<Operation_List label="Standard Unframed">
		"Erase,Program,Verify" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter programming mode,
			fnErase [ERASE] ! Erase the fuse array, fnProgram [PROGRAM] ! Program the fuse rows,
			fnVerify [VERIFY] ! Verify the fuse rows, fnExit ! Leave programming mode };
		"Verify Only" = { fnInit, fnCheckID, fnEnable, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"Erase Only" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array, fnExit };
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<Script><![CDATA[
int32 RowCount;
file SaveFile = "FILE_SAVE";

function fnInit {
	FREQUENCY 1000000 HZ;
	STATE RESET;
	STATE IDLE;
	ENDIR IDLE;
	ENDDR IDLE;
	HDR HDR_LENGTH TDI (HDR_PATTERN);
	HIR HIR_LENGTH TDI (HIR_PATTERN);
	TDR TDR_LENGTH TDI (TDR_PATTERN);
	TIR TIR_LENGTH TDI (TIR_PATTERN);
	RowCount = Address_Length;
}

function fnCheckID {
	SIR 8 TDI (0x16);
	SDR_VERIFY ID_Length TDI (#0 ^ ID_Length) TDO (ID_TDO[1]) MASK (ID_MASK[1]);
}

function fnEnable {
	SIR 8 TDI (0xE8);
	RUN_TEST IDLE TCK 3;
}

// The pulse widths of the family's records are microseconds; the status
// register reads 0 once the device is no longer busy.
function fnErase {
	SIR 8 TDI (0xED);
	RUN_TEST IDLE TCK 120 DELAY PWE / 1000;
	SIR 8 TDI (0xE5);
	SDR_VERIFY 8 TDI (0x00) TDO (0x00) MASK (0x01);
}

// After the rows are verified: read-back gives zeros from then on.
function fnSecure {
	SIR 8 TDI (0xE4);
	RUN_TEST IDLE TCK 120 DELAY PWP / 1000;
	SIR 8 TDI (0xE5);
	SDR_VERIFY 8 TDI (0x00) TDO (0x00) MASK (0x01);
}

// Rows go in from address 0 on; each program moves the address on by one.
function fnProgram {
	SIR 8 TDI (0xE1);
	SDR Address_Length TDI (#0 ^ Address_Length);
	SIR 8 TDI (0xE2);
	FuseArray_TDI.row = 1;
	repeat RowCount {
		SDR Row_Width TDI (FuseArray_TDI);
		RUN_TEST IDLE TCK 120 DELAY PWP / 1000;
	}
	SIR 8 TDI (0xE5);
	SDR_VERIFY 8 TDI (0x00) TDO (0x00) MASK (0x01);
	SIR 8 TDI (0x17);
	SDR Usercode_Length TDI (Usercode_TDI[1]);
	RUN_TEST IDLE TCK 3;
}

function fnVerifyUsercode {
	SIR 8 TDI (0x17);
	SDR_VERIFY Usercode_Length TDI (#0 ^ Usercode_Length) TDO (Usercode_TDI[1]);
}

// A JEDEC file brings no mask: every fuse is compared.
function fnVerify {
	SIR 8 TDI (0xE1);
	SDR Address_Length TDI (#0 ^ Address_Length);
	SIR 8 TDI (0xE3);
	FuseArray_TDI.row = 1;
	repeat RowCount {
		SDR_VERIFY Row_Width TDI (#0 ^ Row_Width) TDO (FuseArray_TDI);
	}
}

// The USERCODE is read with the rows: a read-back saved to a file programs
// the part back as it was.
function fnReadBack {
	datastream ReadBack[Address_Length][Row_Width];
	datastream UsercodeRead[1][Usercode_Length];
	SIR 8 TDI (0xE1);
	SDR Address_Length TDI (#0 ^ Address_Length);
	SIR 8 TDI (0xE3);
	ReadBack.row = 1;
	repeat RowCount {
		SDR Row_Width TDI (#0 ^ Row_Width) TDO (ReadBack);
	}
	SIR 8 TDI (0x17);
	UsercodeRead.row = 1;
	SDR Usercode_Length TDI (#0 ^ Usercode_Length) TDO (UsercodeRead);
}

function fnSave {
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (FuseArray_TDI,ReadBack);
	fclose SaveFile;
	fopen SaveFile att "wa" format "SVF_Plus";
	fwrite SaveFile (Usercode_TDI,UsercodeRead);
	fclose SaveFile;
}

function fnReadID {
	datastream IDRead[1][ID_Length];
	SIR 8 TDI (0x16);
	IDRead.row = 1;
	SDR ID_Length TDI (#0 ^ ID_Length) TDO (IDRead);
	print (0,IDRead);
}

// Read and saved in one function: a turbo run keeps a function's streams
// only while the function runs.
function fnDisplayID {
	datastream IDRead[1][ID_Length];
	SIR 8 TDI (0x16);
	IDRead.row = 1;
	SDR ID_Length TDI (#0 ^ ID_Length) TDO (IDRead);
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (ID,IDRead);
	fclose SaveFile;
}

function fnBypass {
	SIR 8 TDI (0xFF);
	SDR 1 TDI (#0);
}

function fnExit {
	SIR 8 TDI (0xEF);
	RUN_TEST IDLE TCK 3;
	STATE IDLE;
}
]]></Script>
</SVF_Plus>
