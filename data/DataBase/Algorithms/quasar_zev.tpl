<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE SVF_Plus SYSTEM "SVF_Plus.dtd">
<!-- The algorithm of the Quasar CPLDs on a chain of the older serial
     protocol (MODE, SDI, SCLK, SDO). An instruction is shifted in the
     shift state and acts in the execute state: the shift instructions move
     their register one bit a clock, the others act once on a clock.
     The 5-bit instructions: 0x01 row address, 0x02 data register, 0x03
     erase, 0x07 program the addressed row, 0x0A load the addressed row into
     the data register, 0x0E bypass. A program or a load moves the address
     on by one row. The 8-bit ID shifts out in the idle state.
     The other parts of the chain stand in bypass: the cable wraps an
     instruction in their bypass instructions, while a data register goes
     through their one-bit bypass registers (and the ID through their IDs)
     as the algorithm shifts them: the parts towards SDO first, those
     towards SDI last. -->
<SVF_Plus version="1.0">
	<Header>
		<Device name="DEVICE_NAME"/>
	</Header>
	<Setup>
		<StackSize>32</StackSize>
		<Interface protocol="BrenvokZEV">
			MODE = HIGH;
			TCK = LOW;
			SDI = LOW;
		</Interface>
	</Setup>
	<Parameter>
		<Row_Width value="DEVICE_ROW_WIDTH"/>
		<Address_Length value="ADDRESS_LENGTH"/>
		<ID_Length value="DEVICE_ID_LENGTH"/>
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
		"Erase,Program,Verify" = { fnInit ! Bring the chain to the idle state,
			fnCheckID ! Check the ID, fnErase [ERASE] ! Erase the fuse array,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows,
			fnExit ! Back to the idle state };
		"Verify Only" = { fnInit, fnCheckID, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"Display ID" = { fnInit, fnDisplayID ! Read the ID and save it };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<Script><![CDATA[
int32 RowCount;
// The one-bit bypass registers of the parts towards SDO and towards SDI,
// and their IDs of eight bits.
int32 IdHeader;
int32 DrHeader;
int32 DrTrailer;
file SaveFile = "FILE_SAVE";

// Each instruction ends in the execute state; the ID is read where the
// idle state leaves it, without a step on.
function fnInit {
	STATE qorIDLE;
	ENDIR qorEXECUTE;
	ENDDR qorEXECUTE;
	HIR HIR_LENGTH TDI (HIR_PATTERN);
	TIR TIR_LENGTH TDI (TIR_PATTERN);
	RowCount = Address_Length;
	IdHeader = TOTAL_HID_LENGTH;
	DrHeader = IdHeader / 8;
	DrTrailer = TOTAL_TID_LENGTH / 8;
}

function fnCheckID {
	STATE qorIDLE;
	ENDDR qorIDLE;
	SDR IdHeader TDI (#0 ^ IdHeader);
	SDR_VERIFY ID_Length TDI (#0 ^ ID_Length) TDO (ID_TDO[1]) MASK (ID_MASK[1]);
	ENDDR qorEXECUTE;
}

// The pulse widths of the family's records are microseconds.
function fnErase {
	STATE qorSHIFT;
	SIR 5 TDI (0x03);
	RUN_TEST qorEXECUTE TCK 1 DELAY PWE / 1000;
}

// Rows go in from address 0 on.
function fnProgram {
	STATE qorSHIFT;
	SIR 5 TDI (0x01);
	SDR DrHeader TDI (#0 ^ DrHeader);
	SDR Address_Length TDI (#0 ^ Address_Length);
	SDR DrTrailer TDI (#0 ^ DrTrailer);
	FuseArray_TDI.row = 1;
	repeat RowCount {
		STATE qorSHIFT;
		SIR 5 TDI (0x02);
		SDR DrHeader TDI (#0 ^ DrHeader);
		SDR Row_Width TDI (FuseArray_TDI);
		SDR DrTrailer TDI (#0 ^ DrTrailer);
		STATE qorSHIFT;
		SIR 5 TDI (0x07);
		RUN_TEST qorEXECUTE TCK 1 DELAY PWP / 1000;
	}
}

// A JEDEC file brings no mask: every fuse is compared.
function fnVerify {
	STATE qorSHIFT;
	SIR 5 TDI (0x01);
	SDR DrHeader TDI (#0 ^ DrHeader);
	SDR Address_Length TDI (#0 ^ Address_Length);
	SDR DrTrailer TDI (#0 ^ DrTrailer);
	FuseArray_TDI.row = 1;
	repeat RowCount {
		STATE qorSHIFT;
		SIR 5 TDI (0x0A);
		RUN_TEST qorEXECUTE TCK 1;
		STATE qorSHIFT;
		SIR 5 TDI (0x02);
		SDR DrHeader TDI (#0 ^ DrHeader);
		SDR_VERIFY Row_Width TDI (#0 ^ Row_Width) TDO (FuseArray_TDI);
		SDR DrTrailer TDI (#0 ^ DrTrailer);
	}
}

function fnDisplayID {
	datastream IDRead[1][ID_Length];
	STATE qorIDLE;
	ENDDR qorIDLE;
	IDRead.row = 1;
	SDR IdHeader TDI (#0 ^ IdHeader);
	SDR ID_Length TDI (#0 ^ ID_Length) TDO (IDRead);
	ENDDR qorEXECUTE;
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (ID,IDRead);
	fclose SaveFile;
}

function fnBypass {
	STATE qorSHIFT;
	SIR 5 TDI (0x0E);
}

function fnExit {
	STATE qorIDLE;
}
]]></Script>
</SVF_Plus>
