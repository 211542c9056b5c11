<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE SVF_Plus SYSTEM "SVF_Plus.dtd">
<!-- The algorithm of the SRAM FPGAs whose bitstreams Promwright formats:
     a fast program clears the configuration memory and shifts the whole
     bitstream into the configuration register in one scan, which the part
     takes apart into its frames; a verify reads the frames (ColWidth bits
     each) back one by one and compares them with the bitstream's; the ID
     code. Instructions: 0x01 IDCODE, 0xC1 ADDRESS, 0xC2 CONFIGURE, 0xC3
     READBACK, 0xC5 STATUS, 0xC6 ENABLE, 0xCD CLEAR, 0xCF START, 0xFF
     BYPASS. -->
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
		"Fast Program" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter configuration mode,
			fnClear [ERASE] ! Clear the configuration memory, fnConfigure [PROGRAM] ! Shift the bitstream in,
			fnExit ! Leave configuration mode and start the design };
		"Verify Only" = { fnInit, fnCheckID, fnEnable, fnVerify [VERIFY] ! Read back the frames and compare, fnExit };
		"Display ID" = { fnInit, fnDisplayID ! Read the ID code and save it };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<!-- The lists the SVF builders select, by their place after the
	     default one; an SVF file keeps no read, so the ID is only shifted. -->
	<Operation_List label="SVF">
		"Fast Program" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter configuration mode,
			fnClear [ERASE] ! Clear the configuration memory, fnConfigure [PROGRAM] ! Shift the bitstream in,
			fnExit ! Leave configuration mode and start the design };
		"Verify Only" = { fnInit, fnCheckID, fnEnable, fnVerify [VERIFY] ! Read back the frames and compare, fnExit };
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<Operation_List label="SVF Sequential Framed">
		"Fast Program" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter configuration mode,
			fnClear [ERASE] ! Clear the configuration memory, fnConfigure [PROGRAM] ! Shift the bitstream in,
			fnExit ! Leave configuration mode and start the design };
		"Verify Only" = { fnInit, fnCheckID, fnEnable, fnVerify [VERIFY] ! Read back the frames and compare, fnExit };
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<Operation_List label="SVF Sequential Unframed">
		"Fast Program" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter configuration mode,
			fnClear [ERASE] ! Clear the configuration memory, fnConfigure [PROGRAM] ! Shift the bitstream in,
			fnExit ! Leave configuration mode and start the design };
		"Verify Only" = { fnInit, fnCheckID, fnEnable, fnVerify [VERIFY] ! Read back the frames and compare, fnExit };
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<Operation_List label="Standard">
		"Fast Program" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter configuration mode,
			fnClear [ERASE] ! Clear the configuration memory, fnConfigure [PROGRAM] ! Shift the bitstream in,
			fnExit ! Leave configuration mode and start the design };
		"Verify Only" = { fnInit, fnCheckID, fnEnable, fnVerify [VERIFY] ! Read back the frames and compare, fnExit };
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<Operation_List label="Standard Unframed">
		"Fast Program" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter configuration mode,
			fnClear [ERASE] ! Clear the configuration memory, fnConfigure [PROGRAM] ! Shift the bitstream in,
			fnExit ! Leave configuration mode and start the design };
		"Verify Only" = { fnInit, fnCheckID, fnEnable, fnVerify [VERIFY] ! Read back the frames and compare, fnExit };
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

function fnReadID {
	datastream IDRead[1][ID_Length];
	SIR 8 TDI (0x01);
	IDRead.row = 1;
	SDR ID_Length TDI (#0 ^ ID_Length) TDO (IDRead);
	print (0,IDRead);
}

// Read and saved in one function: a turbo run keeps a function's streams
// only while the function runs.
function fnDisplayID {
	datastream IDRead[1][ID_Length];
	SIR 8 TDI (0x01);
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

// Leaving configuration mode starts the loaded design.
function fnExit {
	SIR 8 TDI (0xCF);
	RUN_TEST IDLE TCK 3;
	STATE IDLE;
}
]]></Script>
</SVF_Plus>
