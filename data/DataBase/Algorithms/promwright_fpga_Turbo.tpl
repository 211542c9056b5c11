<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE SVF_Plus SYSTEM "SVF_Plus.dtd">
<!-- The turbo algorithm of the SRAM FPGAs whose bitstreams Promwright
     formats, for the chain's devices run in step: a verify reads the
     frames back; a fast program clears the part and shifts the whole
     bitstream in one scan; enable and disable together. The instructions
     are those of promwright_fpga.tpl; a verify keeps the erase and program
     steps of the other devices' operations in their order. -->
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
		<TotalFuse value="TOTAL_FUSE_MAP"/>
		<ID_Length value="DEVICE_ID_LENGTH"/>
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
		"Fast Program" = { fnInit ! Reset the TAP, fnCheckID ! Check the ID code,
			fnEnable ! Enter configuration mode, fnClear [ERASE] ! Clear the configuration memory,
			fnConfigure [PROGRAM] ! Shift the bitstream in, fnExit ! Leave configuration mode and start the design };
		"Verify Only" = { fnInit ! Reset the TAP, fnCheckID ! Check the ID code,
			fnEnable ! Enter configuration mode, fnSync, fnSync,
			fnVerify [VERIFY] ! Read back the frames and compare, fnExit ! Leave configuration mode };
		"Verify ID" = { fnInit, fnCheckID ! Check the ID code };
		"Enable Only" = { fnInit, fnCheckID, fnEnable ! Enter configuration mode };
		"Disable Only" = { fnInit, fnExit ! Leave configuration mode };
		"Bypass" = { fnNothing };
	</Operation_List>
	<!-- Lists 1 and 2 are for families of other turbo indexes. -->
	<Operation_List label="Select 1">
		"Bypass" = { fnNothing };
	</Operation_List>
	<Operation_List label="Select 2">
		"Bypass" = { fnNothing };
	</Operation_List>
	<Script><![CDATA[
int32 RowCount;

function fnNothing {
}

// The erase and program steps that other devices of the chain take: the
// device waits in bypass until they have finished them, so that the steps
// stay in step across mixed operations.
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
	RowCount = Address_Length;
}

function fnCheckID {
	SIR 8 TDI (0x01);
	SDR_VERIFY ID_Length TDI (#0 ^ ID_Length) TDO (ID_TDO[1]) MASK (ID_MASK[1]);
}

// Configuration mode stops the running design.
function fnEnable {
	SIR 8 TDI (0xC6);
	RUN_TEST IDLE TCK 3;
}

// The status register reads 0 once the clear is done.
function fnClear {
	SIR 8 TDI (0xCD);
	RUN_TEST IDLE TCK 120;
	SIR 8 TDI (0xC5);
	SDR_VERIFY 8 TDI (0x00) TDO (0x00) MASK (0x01);
}

// A fast program's data is the bitstream in one row of all its bits.
function fnConfigure {
	SIR 8 TDI (0xC2);
	FuseArray_TDI.row = 1;
	SDR TotalFuse TDI (FuseArray_TDI);
	RUN_TEST IDLE TCK 120;
	SIR 8 TDI (0xC5);
	SDR_VERIFY 8 TDI (0x00) TDO (0x00) MASK (0x01);
}

// Every bit of each frame is compared with the bitstream's.
function fnVerify {
	SIR 8 TDI (0xC1);
	SDR Address_Length TDI (#0 ^ Address_Length);
	SIR 8 TDI (0xC3);
	FuseArray_TDI.row = 1;
	repeat RowCount {
		SDR_VERIFY Row_Width TDI (#0 ^ Row_Width) TDO (FuseArray_TDI);
	}
}

function fnBypass {
	SIR 8 TDI (0xFF);
	SDR 1 TDI (#0);
}

// Leaving configuration mode starts the loaded design.
function fnExit {
	SIR 8 TDI (0xCF);
	RUN_TEST IDLE TCK 3;
	STATE IDLE;
}
]]></Script>
</SVF_Plus>
