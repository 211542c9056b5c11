<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE SVF_Plus SYSTEM "SVF_Plus.dtd">
<!-- The algorithm of the Quasar CPLDs on a JTAG chain: a fuse array of
     RowWidth rows of ColWidth fuses, erased, programmed and verified row by
     row; the UES, programmed with the rows; the ID code. The 5-bit
     instructions: 0x16 IDCODE, 0x11 ADDRESS, 0x12 PROGRAM, 0x13 VERIFY,
     0x15 STATUS, 0x17 UES (written in programming mode), 0x18 ENABLE, 0x1D
     ERASE, 0x1E DISABLE, 0x1F BYPASS. -->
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
		"Display ID" = { fnInit, fnDisplayID ! Read the ID code and save it };
		"Verify USERCODE" = { fnInit, fnVerifyUsercode ! Compare the UES with the data file's };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<Operation_List label="SVF">
		"Erase,Program,Verify" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter programming mode,
			fnErase [ERASE] ! Erase the fuse array, fnProgram [PROGRAM] ! Program the fuse rows,
			fnVerify [VERIFY] ! Verify the fuse rows, fnExit ! Leave programming mode };
		"Verify Only" = { fnInit, fnCheckID, fnEnable, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<Operation_List label="SVF Sequential Framed">
		"Erase,Program,Verify" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter programming mode,
			fnErase [ERASE] ! Erase the fuse array, fnProgram [PROGRAM] ! Program the fuse rows,
			fnVerify [VERIFY] ! Verify the fuse rows, fnExit ! Leave programming mode };
		"Verify Only" = { fnInit, fnCheckID, fnEnable, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"Display ID" = { fnInit, fnDisplayID ! Read the ID code and save it };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"Verify USERCODE" = { fnInit, fnVerifyUsercode ! Compare the UES with the data file's };
	</Operation_List>
	<Operation_List label="SVF Sequential Unframed">
		"Erase,Program,Verify" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter programming mode,
			fnErase [ERASE] ! Erase the fuse array, fnProgram [PROGRAM] ! Program the fuse rows,
			fnVerify [VERIFY] ! Verify the fuse rows, fnExit ! Leave programming mode };
		"Verify Only" = { fnInit, fnCheckID, fnEnable, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<Operation_List label="Standard">
		"Erase,Program,Verify" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter programming mode,
			fnErase [ERASE] ! Erase the fuse array, fnProgram [PROGRAM] ! Program the fuse rows,
			fnVerify [VERIFY] ! Verify the fuse rows, fnExit ! Leave programming mode };
		"Verify Only" = { fnInit, fnCheckID, fnEnable, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<Operation_List label="Standard Unframed">
		"Erase,Program,Verify" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter programming mode,
			fnErase [ERASE] ! Erase the fuse array, fnProgram [PROGRAM] ! Program the fuse rows,
			fnVerify [VERIFY] ! Verify the fuse rows, fnExit ! Leave programming mode };
		"Verify Only" = { fnInit, fnCheckID, fnEnable, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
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
	SIR 5 TDI (0x16);
	SDR_VERIFY ID_Length TDI (#0 ^ ID_Length) TDO (ID_TDO[1]) MASK (ID_MASK[1]);
}

function fnEnable {
	SIR 5 TDI (0x18);
	RUN_TEST IDLE TCK 3;
}

// The pulse widths of the family's records are microseconds; the status
// register reads 0 once the device is no longer busy.
function fnErase {
	SIR 5 TDI (0x1D);
	RUN_TEST IDLE TCK 120 DELAY PWE / 1000;
	SIR 5 TDI (0x15);
	SDR_VERIFY 8 TDI (0x00) TDO (0x00) MASK (0x01);
}

// Rows go in from address 0 on; each program moves the address on by one.
function fnProgram {
	SIR 5 TDI (0x11);
	SDR Address_Length TDI (#0 ^ Address_Length);
	SIR 5 TDI (0x12);
	FuseArray_TDI.row = 1;
	repeat RowCount {
		SDR Row_Width TDI (FuseArray_TDI);
		RUN_TEST IDLE TCK 120 DELAY PWP / 1000;
	}
	SIR 5 TDI (0x15);
	SDR_VERIFY 8 TDI (0x00) TDO (0x00) MASK (0x01);
	SIR 5 TDI (0x17);
	SDR Usercode_Length TDI (Usercode_TDI[1]);
	RUN_TEST IDLE TCK 3;
}

function fnVerifyUsercode {
	SIR 5 TDI (0x17);
	SDR_VERIFY Usercode_Length TDI (#0 ^ Usercode_Length) TDO (Usercode_TDI[1]);
}

// A JEDEC file brings no mask: every fuse is compared.
function fnVerify {
	SIR 5 TDI (0x11);
	SDR Address_Length TDI (#0 ^ Address_Length);
	SIR 5 TDI (0x13);
	FuseArray_TDI.row = 1;
	repeat RowCount {
		SDR_VERIFY Row_Width TDI (#0 ^ Row_Width) TDO (FuseArray_TDI);
	}
}

function fnReadID {
	datastream IDRead[1][ID_Length];
	SIR 5 TDI (0x16);
	IDRead.row = 1;
	SDR ID_Length TDI (#0 ^ ID_Length) TDO (IDRead);
	print (0,IDRead);
}

// Read and saved in one function: a turbo run keeps a function's streams
// only while the function runs.
function fnDisplayID {
	datastream IDRead[1][ID_Length];
	SIR 5 TDI (0x16);
	IDRead.row = 1;
	SDR ID_Length TDI (#0 ^ ID_Length) TDO (IDRead);
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (ID,IDRead);
	fclose SaveFile;
}

function fnBypass {
	SIR 5 TDI (0x1F);
	SDR 1 TDI (#0);
}

function fnExit {
	SIR 5 TDI (0x1E);
	RUN_TEST IDLE TCK 3;
	STATE IDLE;
}
]]></Script>
</SVF_Plus>
