<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE SVF_Plus SYSTEM "SVF_Plus.dtd">
<!-- A template of the fuse-array device of the simulated board that uses
     every replacement of the composer, and whose algorithm file uses every
     element of the format and every instruction of the language. -->
<SVF_Plus version="1.0">
	<Header>
		<Device name="DEVICE_NAME"/>
		<Chain/>
	</Header>
	<Setup>
		<StackSize>16</StackSize>
		<Interface protocol="JTAG_1149.1">
			TRST = HIGH; TMS = HIGH; TCK = LOW; TDI = LOW; TDO = X; QOREN = Z; CABLE_EN = HIGH;
		</Interface>
	</Setup>
	<Parameter>
		<Instruction_Length value="INSTRUCTION_REGISTER_LENGTH"/>
		<Row_Width value="DEVICE_ROW_WIDTH"/>
		<Address_Length value="ADDRESS_LENGTH"/>
		<ID_Length value="DEVICE_ID_LENGTH"/>
		<Usercode_Length value="DEVICE_USERCODE_LENGTH"/>
		<BSCAN_Length value="BSCAN_LENGTH"/>
		<Arch_Length value="ARCHITECH_LENGTH"/>
		<Arch_Row value="ARCHITECH_ROW"/>
		<Real_Row_Width value="DEVICE_REAL_ROW_WIDTH"/>
		<Temp_Row_Count value="DEVICE_CFG_ROW_WIDTH"/>
		<Temp_UFM_Count value="DEVICE_UFM_ROW_WIDTH"/>
		<SkipRow value="0"/>
		<Debug value="0"/>
		<MDRDelay value="MDR_DELAY"/>
		<MDRQorEN value="MDR_QOREN"/>
		<MDRTRST value="MDR_TRST"/>
		<KeyLock value="SECURITY_KEYLOCK"/>
		<PWP value="PROGRAMING_PULSE_WIDTH"/>
		<PWE value="ERASE_PULSE_WIDTH"/>
		<PWV value="VERIFY_PULSE_WIDTH"/>
		<Address length="ADDRESS_REGISTER_LENGTH">
INI_ADDRESS
		</Address>
		<Bscan length="BSCAN_REGISTER_LENGTH">
BSCAN_DATA
		</Bscan>
		<BscanMask length="BSCAN_REGISTER_LENGTH">
BSCAN_MASK
		</BscanMask>
		<Instruction>
			IDCODE = 0x01; USERCODE = 0x03; ADDRESS = 0xE1; PROGRAM = 0xE2; VERIFY = 0xE3;
			SECURE = 0xE4; STATUS = 0xE5; ENABLE = 0xE8; ERASE = 0xED; DISABLE = 0xEF;
		</Instruction>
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
		<DataField name="IOProgram">
			<FieldBlock row_width="BSCAN_LENGTH">
MDR_BSCANPROGRAM
			</FieldBlock>
		</DataField>
		<DataField name="IOProgramMask">
			<FieldBlock row_width="BSCAN_LENGTH">
MDR_BSCANPROGRAMMASK
			</FieldBlock>
		</DataField>
		<DataField name="SecurityKey">
			<FieldBlock row_width="16">SECURITY_DATA</FieldBlock>
		</DataField>
	</Data>
	<Operation_List label="Default">
		"Erase,Program,Verify" = { fnInit ! Reset the TAP, fnEnable, fnErase [ERASE] ! Erase,
			fnProgram [PROGRAM] ! Program, fnVerify [VERIFY] ! Verify, fnExit };
		"Read and Save JEDEC" = { fnInit, fnEnable, fnReadBack [READ], fnSave, fnExit };
		"Display ID" = { fnInit, fnReadID };
	</Operation_List>
	<Operation_List label="Embedded">
		"Slave SPI Erase,Program,Verify" = { fnInit, fnPins, fnI2C, fnExit };
		"Checks" = { fnInit, fnChecks, fnExclusive, fnBoundary, fnPolling, fnSync, DYNAMIC };
	</Operation_List>
	<Script><![CDATA[
int32 RowCount;
int32 Chained;
int32 Try;
string IoState = "IO_STATE";
file SaveFile = "FILE_SAVE";
file LogFile = "coverage.log";

function fnInit {
	Undefined;
	FREQUENCY 1000000 HZ;
	STATE RESET;
	STATE IDLE;
	ENDIR IDLE;
	ENDDR IDLE;
	HDR HDR_LENGTH TDI (HDR_PATTERN);
	HIR HIR_LENGTH TDI (HIR_PATTERN);
	TDR TDR_LENGTH TDI (TDR_PATTERN);
	TIR TIR_LENGTH TDI (TIR_PATTERN);
	UHDR 0;
	RowCount = TotalFuse / Row_Width;
	Chained = TOTAL_TID_LENGTH + TOTAL_HID_LENGTH;
	! Chain bits before and after the device = Chained;
}

function fnEnable {
	SIR_VERIFY 8 TDI (0xE8) TDO (0x01) MASK (0x03);
	RUN_TEST IDLE TCK 3;
}

function fnErase {
	SIR 8 TDI (0xED);
	RUN_TEST IDLE TCK 120 DELAY PWE;
	SIR 8 TDI (0xE5);
	loop 10 {
		RUN_TEST IDLE TCK 20;
		SDR_VERIFY 8 TDI (0x00) TDO (0x00) MASK (0x01);
	}
}

function fnProgram {
	SIR 8 TDI (0xE1);
	SDR Address_Length TDI (#0 ^ Address_Length);
	SIR 8 TDI (0xE2);
	FuseArray_TDI.row = 1;
	repeat RowCount {
		SDR Row_Width TDI (FuseArray_TDI);
		RUN_TEST IDLE TCK 120 DELAY PWP;
	}
}

function fnVerify {
	SIR 8 TDI (0xE1);
	SDR Address_Length TDI (#0 ^ Address_Length);
	SIR 8 TDI (0xE3);
	FuseArray_TDI.row = 1;
	Try = 0;
	TRY 2 {
		SDR_VERIFY Row_Width TDI (#0 ^ Row_Width) TDO (FuseArray_TDI) MASK (FuseArray_MASK);
	}
	ELSE {
		set_return_code (5);
	}
	IF (Try == 0) {
		Try = 1;
	}
	ELSEIF (Try != 1) {
		Try = 2;
	}
	ELSE {
		print (1,"the verify went wrong");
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
	fopen LogFile att "wa" format "Text";
	fwrite LogFile ("read back");
	fclose LogFile;
}

function fnReadID {
	datastream IDRead[1][ID_Length];
	SIR 8 TDI (0x01);
	IDRead.row = 1;
	SDR ID_Length TDI (#0 ^ ID_Length) TDO (IDRead);
	print (0,IDRead);
}

function fnChecks {
	datastream Expected[1][Row_Width];
	datastream Erased[1][Row_Width];
	Expected[1] = 0xFFFFFFFF;
	Erased[1] = 0xFFFFFFFF;
	check_over_program (Expected,Erased);
	check_under_program (Expected,Erased,Erased,Erased);
}

function fnExclusive {
	ESIR 8 TDI (0x01);
	ESDR 32 TDI (0x00000000);
	ESIR_VERIFY 8 TDI (0x01) TDO (0x01);
	ESDR_VERIFY 32 TDI (0x00000000) TDO (0x00000000);
}

function fnBoundary {
MDR_LVDS
	BSDR BSCAN_Length TDI (Bscan[1]) DMASK (BscanMask[1]);
	BSDR_VERIFY BSCAN_Length TDI (IOProgram[1]) TDO (IOProgram[1]) MASK (IOProgramMask[1]);
MDR_BSCANHIGH
MDR_BSCANLOW
}

function fnPolling {
	SIR 8 TDI (0xE5);
	LCOUNT 20;
	LDELAY IDLE TCK 10 DELAY 1;
	LSDR 8 TDI (0x00) TDO (0x00) MASK (0x01);
	BDELAY IDLE TCK 10;
}

function fnSync {
	SYNC TAG device BYPASS_INFO INSTRUCTION
BYPASS_INSTRUCTION_LENGTH
BYPASS_INSTRUCTION_PATTERN
	DATA
BYPASS_DATA_LENGTH
BYPASS_DATA_PATTERN
	;
}

function fnPins {
	setpin TRST LOW;
	setpin TRST HIGH;
}

function fnI2C {
	I2C_START;
	SIR 8 TDI (SLAVE_ADDRESS_WRITE);
	I2C_RESTART;
	SIR 8 TDI (SLAVE_ADDRESS_READ);
	I2C_STOP;
}

function fnExit {
	SIR 8 TDI (0xEF);
	RUN_TEST IDLE TCK 3;
	STATE IDLE;
}

function DYNAMIC {
}
]]></Script>
</SVF_Plus>
