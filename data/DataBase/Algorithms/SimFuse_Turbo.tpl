<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE SVF_Plus SYSTEM "SVF_Plus.dtd">
<!-- The turbo algorithm of the SimFuse family, the fuse-array devices of
     the simulated board, for the chain's devices run in step (no header or
     trailer: the joined scans cover the chain): erase, program and verify,
     enable and disable together, and reads the USERCODE. Instructions: 0x01 IDCODE, 0x03 USERCODE, 0xE1 ADDRESS,
     0xE2 PROGRAM, 0xE3 VERIFY, 0xE5 STATUS, 0xE8 ENABLE, 0xED ERASE,
     0xEF DISABLE, 0xC0 to 0xC4 the device registers; erase and program keep the device busy for 100 clocks
     in Run-Test/Idle. Every operation keeps the steps of
     Erase,Program,Verify in their order (fnSync where it skips one), so
     that a chain may mix them. -->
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
		"Erase,Program,Verify" = { fnInit ! Reset the TAP, fnCheckID ! Check the ID code,
			fnEnable ! Enter programming mode, fnErase [ERASE] ! Erase the fuse array,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows,
			fnExit ! Leave programming mode };
		"Program Only" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgram [PROGRAM] ! Program the fuse rows, fnSync, fnExit };
		"Erase Only" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnSync, fnSync, fnExit };
		"Verify Only" = { fnInit, fnCheckID, fnEnable, fnSync, fnSync,
			fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"Verify ID" = { fnInit, fnCheckID ! Check the ID code };
		"Read USERCODE" = { fnInit, fnReadUsercode ! Read the USERCODE };
		"Enable Only" = { fnInit, fnCheckID, fnEnable ! Enter programming mode };
		"Disable Only" = { fnInit, fnExit ! Leave programming mode };
		"Bypass" = { fnNothing };
		"FLASH Erase,Program,Verify" = { fnInit ! Reset the TAP, fnCheckID ! Check the ID code,
			fnEnable ! Enter programming mode, fnErase [ERASE] ! Erase the flash array,
			fnProgram [PROGRAM] ! Program the flash rows, fnVerify [VERIFY] ! Verify the flash rows,
			fnExit ! Leave programming mode };
		"Program,Verify" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"Serial Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"Intelligent Erase,Program,Verify" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"Byte-wide Erase,Program,Verify" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"XEE Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array in the background,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"SRAM Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Clear the configuration cells,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"XSRAM Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array in the background,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"PCM Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array through the processor port,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"JTAG Burst Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"Fast Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"XSRAM Fast Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array in the background,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"XFLASH Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the flash array in the background,
			fnProgram [PROGRAM] ! Program the flash rows, fnExit };
	</Operation_List>
	<!-- Lists 1 and 2 are for families of other turbo indexes; list 3 holds
	     the flash operations of Rev C and Rev D files, list 4 those of
	     tester vectors. -->
	<Operation_List label="Select 1">
		"Bypass" = { fnNothing };
	</Operation_List>
	<Operation_List label="Select 2">
		"Bypass" = { fnNothing };
	</Operation_List>
	<Operation_List label="FLASH">
		"FLASH Erase,Program,Verify" = { fnInit ! Reset the TAP, fnCheckID ! Check the ID code,
			fnEnable ! Enter programming mode, fnErase [ERASE] ! Erase the flash array,
			fnProgram [PROGRAM] ! Program the flash rows, fnVerify [VERIFY] ! Verify the flash rows,
			fnExit ! Leave programming mode };
		"Bypass" = { fnNothing };
	</Operation_List>
	<Operation_List label="Tester FLASH">
		"FLASH Erase,Program,Verify" = { fnInit ! Reset the TAP, fnCheckID ! Check the ID code,
			fnEnable ! Enter programming mode, fnErase [ERASE] ! Erase the flash array,
			fnProgram [PROGRAM] ! Program the flash rows, fnVerify [VERIFY] ! Verify the flash rows,
			fnExit ! Leave programming mode };
		"Bypass" = { fnNothing };
	</Operation_List>
	<Script><![CDATA[
int32 RowCount;
file SaveFile = "FILE_SAVE";

function fnNothing {
}

// A step that another operation of the chain takes and this one does not:
// the device waits in bypass until the others have finished it, so that
// erase, program and verify stay in step across mixed operations.
function fnSync {
	SYNC;
}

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
	RowCount = TotalFuse / Row_Width;
}

function fnCheckID {
	SIR 8 TDI (0x01);
	SDR_VERIFY ID_Length TDI (#0 ^ ID_Length) TDO (ID_TDO[1]) MASK (ID_MASK[1]);
}

function fnEnable {
	SIR 8 TDI (0xE8);
	RUN_TEST IDLE TCK 3;
}

// The status register reads 0 once the device is no longer busy.
function fnErase {
	! Erase the fuse array;
	SIR 8 TDI (0xED);
	RUN_TEST IDLE TCK 120 DELAY PWE;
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
		RUN_TEST IDLE TCK 120 DELAY PWP;
	}
	SIR 8 TDI (0xE5);
	SDR_VERIFY 8 TDI (0x00) TDO (0x00) MASK (0x01);
}

function fnVerify {
	SIR 8 TDI (0xE1);
	SDR Address_Length TDI (#0 ^ Address_Length);
	SIR 8 TDI (0xE3);
	FuseArray_TDI.row = 1;
	repeat RowCount {
		SDR_VERIFY Row_Width TDI (#0 ^ Row_Width) TDO (FuseArray_TDI) MASK (FuseArray_MASK);
	}
}

function fnReadBack {
	datastream ReadBack[TotalFuse / Row_Width][Row_Width];
	SIR 8 TDI (0xE1);
	SDR Address_Length TDI (#0 ^ Address_Length);
	SIR 8 TDI (0xE3);
	ReadBack.row = 1;
	repeat RowCount {
		SDR Row_Width TDI (#0 ^ Row_Width) TDO (ReadBack);
	}
}

function fnSave {
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (FuseArray_TDI,ReadBack);
	fclose SaveFile;
}

function fnReadID {
	datastream IDRead[1][ID_Length];
	SIR 8 TDI (0x01);
	IDRead.row = 1;
	SDR ID_Length TDI (#0 ^ ID_Length) TDO (IDRead);
	print (0,IDRead);
}

function fnReadUsercode {
	datastream UsercodeRead[1][Usercode_Length];
	SIR 8 TDI (0x03);
	UsercodeRead.row = 1;
	SDR Usercode_Length TDI (#0 ^ Usercode_Length) TDO (UsercodeRead);
	print (0,UsercodeRead);
}

function fnSaveUsercode {
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (Usercode_TDI,UsercodeRead);
	fclose SaveFile;
}

function fnBypass {
	SIR 8 TDI (0xFF);
	SDR 1 TDI (#0);
}

// The eight rows one by one (each scan takes the next), so that SVF
// players without loops take them.
function fnProgramRows {
	SIR 8 TDI (0xE1);
	SDR Address_Length TDI (#0 ^ Address_Length);
	SIR 8 TDI (0xE2);
	FuseArray_TDI.row = 1;
	SDR Row_Width TDI (FuseArray_TDI);
	RUN_TEST IDLE TCK 120 DELAY PWP;
	SDR Row_Width TDI (FuseArray_TDI);
	RUN_TEST IDLE TCK 120 DELAY PWP;
	SDR Row_Width TDI (FuseArray_TDI);
	RUN_TEST IDLE TCK 120 DELAY PWP;
	SDR Row_Width TDI (FuseArray_TDI);
	RUN_TEST IDLE TCK 120 DELAY PWP;
	SDR Row_Width TDI (FuseArray_TDI);
	RUN_TEST IDLE TCK 120 DELAY PWP;
	SDR Row_Width TDI (FuseArray_TDI);
	RUN_TEST IDLE TCK 120 DELAY PWP;
	SDR Row_Width TDI (FuseArray_TDI);
	RUN_TEST IDLE TCK 120 DELAY PWP;
	SDR Row_Width TDI (FuseArray_TDI);
	RUN_TEST IDLE TCK 120 DELAY PWP;
	SIR 8 TDI (0xE5);
	SDR_VERIFY 8 TDI (0x00) TDO (0x00) MASK (0x01);
}

// A JEDEC file brings no mask: every fuse is compared.
function fnVerifyRows {
	SIR 8 TDI (0xE1);
	SDR Address_Length TDI (#0 ^ Address_Length);
	SIR 8 TDI (0xE3);
	FuseArray_TDI.row = 1;
	SDR_VERIFY Row_Width TDI (#0 ^ Row_Width) TDO (FuseArray_TDI);
	SDR_VERIFY Row_Width TDI (#0 ^ Row_Width) TDO (FuseArray_TDI);
	SDR_VERIFY Row_Width TDI (#0 ^ Row_Width) TDO (FuseArray_TDI);
	SDR_VERIFY Row_Width TDI (#0 ^ Row_Width) TDO (FuseArray_TDI);
	SDR_VERIFY Row_Width TDI (#0 ^ Row_Width) TDO (FuseArray_TDI);
	SDR_VERIFY Row_Width TDI (#0 ^ Row_Width) TDO (FuseArray_TDI);
	SDR_VERIFY Row_Width TDI (#0 ^ Row_Width) TDO (FuseArray_TDI);
	SDR_VERIFY Row_Width TDI (#0 ^ Row_Width) TDO (FuseArray_TDI);
}

// The device registers: 0xC0 and 0xC1 control registers 0 and 1, 0xC2
// feature bits, 0xC3 manufacturing register, 0xC4 CONFIG register. A read
// saves the value under the field its program operation takes.
function fnReadControl0 {
	datastream Control0Read[1][32];
	SIR 8 TDI (0xC0);
	Control0Read.row = 1;
	SDR 32 TDI (#0 ^ 32) TDO (Control0Read);
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (Control_Register_0_TDI,Control0Read);
	fclose SaveFile;
}

function fnProgramControl0 {
	SIR 8 TDI (0xC0);
	SDR 32 TDI (Control_Register_0_TDI[1]);
	RUN_TEST IDLE TCK 3;
}

function fnReadControl1 {
	datastream Control1Read[1][32];
	SIR 8 TDI (0xC1);
	Control1Read.row = 1;
	SDR 32 TDI (#0 ^ 32) TDO (Control1Read);
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (Control_Register_1_TDI,Control1Read);
	fclose SaveFile;
}

function fnProgramControl1 {
	SIR 8 TDI (0xC1);
	SDR 32 TDI (Control_Register_1_TDI[1]);
	RUN_TEST IDLE TCK 3;
}

function fnReadFeature {
	datastream FeatureRead[1][16];
	SIR 8 TDI (0xC2);
	FeatureRead.row = 1;
	SDR 16 TDI (#0 ^ 16) TDO (FeatureRead);
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (STATUS_BIT,FeatureRead);
	fclose SaveFile;
}

function fnProgramFeature {
	SIR 8 TDI (0xC2);
	SDR 16 TDI (Config_Register_TDI[1]);
	RUN_TEST IDLE TCK 3;
}

function fnReadMfg {
	datastream MfgRead[1][32];
	SIR 8 TDI (0xC3);
	MfgRead.row = 1;
	SDR 32 TDI (#0 ^ 32) TDO (MfgRead);
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (Control_Register_0_TDI,MfgRead);
	fclose SaveFile;
}

function fnProgramMfg {
	SIR 8 TDI (0xC3);
	SDR 32 TDI (Control_Register_0_TDI[1]);
	RUN_TEST IDLE TCK 3;
}

function fnReadConfig {
	datastream ConfigRead[1][8];
	SIR 8 TDI (0xC4);
	ConfigRead.row = 1;
	SDR 8 TDI (#0 ^ 8) TDO (ConfigRead);
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (STATUS_BIT,ConfigRead);
	fclose SaveFile;
}

function fnProgramConfig {
	SIR 8 TDI (0xC4);
	SDR 8 TDI (Config_Register_TDI[1]);
	RUN_TEST IDLE TCK 3;
}

function fnExit {
	SIR 8 TDI (0xEF);
	RUN_TEST IDLE TCK 3;
	STATE IDLE;
}
]]></Script>
</SVF_Plus>
