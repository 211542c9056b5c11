<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE SVF_Plus SYSTEM "SVF_Plus.dtd">
<!-- The algorithm of the synthetic I2C flash parts: every command is
     one I2C transfer (start, bytes, stop), a command byte and its operand.
     Commands: 0x19 read ID, 0x72 enable, 0x0E erase, 0x46 address, 0x70
     write row, 0x73 read row, 0x44 done, 0x5C status. The second list is
     the one the embedded writers run. -->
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
			QOREN = HIGH;
		</Interface>
	</Setup>
	<Parameter>
		<Row_Width value="DEVICE_ROW_WIDTH"/>
		<Address_Length value="ADDRESS_LENGTH"/>
		<ID_Length value="DEVICE_ID_LENGTH"/>
		<PWP value="PROGRAMING_PULSE_WIDTH"/>
		<PWE value="ERASE_PULSE_WIDTH"/>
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
		"I2C Erase,Program,Verify" = { fnInit ! Set up the I2C port, fnCheckID ! Check the ID code,
			fnEnable ! Enter programming mode, fnErase [ERASE] ! Erase the flash,
			fnProgram [PROGRAM] ! Program the rows, fnVerify [VERIFY] ! Verify the rows,
			fnExit ! Leave programming mode };
		"I2C Erase Only" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the flash, fnExit };
		"Program Only" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the flash,
			fnProgram [PROGRAM] ! Program the rows, fnExit };
		"I2C Verify Only" = { fnInit, fnCheckID, fnEnable, fnVerify [VERIFY] ! Verify the rows, fnExit };
		"Bypass" = { fnInit };
		"I2C Re-Initialize" = { fnInit, fnExit ! Leave programming mode after a failed program };
		"Re-Initialize" = { fnInit, fnExit };
	</Operation_List>
	<Operation_List label="I2C">
		"I2C Erase,Program,Verify" = { fnInit ! Set up the I2C port, fnCheckID ! Check the ID code,
			fnEnable ! Enter programming mode, fnErase [ERASE] ! Erase the flash,
			fnProgram [PROGRAM] ! Program the rows, fnVerify [VERIFY] ! Verify the rows,
			fnExit ! Leave programming mode };
		"I2C Erase Only" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the flash, fnExit };
		"Program Only" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the flash,
			fnProgram [PROGRAM] ! Program the rows, fnExit };
		"I2C Verify Only" = { fnInit, fnCheckID, fnEnable, fnVerify [VERIFY] ! Verify the rows, fnExit };
		"Bypass" = { fnInit };
		"I2C Re-Initialize" = { fnInit, fnExit ! Leave programming mode after a failed program };
		"Re-Initialize" = { fnInit, fnExit };
	</Operation_List>
	<Script><![CDATA[
int32 RowCount;

function fnInit {
	FREQUENCY 1000000 HZ;
	RowCount = TotalFuse / Row_Width;
}

function fnCheckID {
	I2C_START;
	SDR 8 TDI (0x19);
	SDR_VERIFY ID_Length TDI (#0 ^ ID_Length) TDO (ID_TDO[1]) MASK (ID_MASK[1]);
	I2C_STOP;
}

function fnEnable {
	I2C_START;
	SDR 8 TDI (0x72);
	SDR 16 TDI (0x0000);
	I2C_STOP;
	RUN_TEST IDLE TCK 3;
}

// The status reads 0 once the part is no longer busy.
function fnErase {
	I2C_START;
	SDR 8 TDI (0x0E);
	SDR 24 TDI (0x000000);
	I2C_STOP;
	RUN_TEST IDLE TCK 3 DELAY PWE;
	I2C_START;
	SDR 8 TDI (0x5C);
	SDR_VERIFY 8 TDI (0x00) TDO (0x00) MASK (0x01);
	I2C_STOP;
}

function fnProgram {
	I2C_START;
	SDR 8 TDI (0x46);
	SDR 24 TDI (0x000000);
	I2C_STOP;
	FuseArray_TDI.row = 1;
	repeat RowCount {
		I2C_START;
		SDR 8 TDI (0x70);
		SDR Row_Width TDI (FuseArray_TDI);
		I2C_STOP;
		RUN_TEST IDLE TCK 3 DELAY PWP;
	}
}

function fnVerify {
	I2C_START;
	SDR 8 TDI (0x46);
	SDR 24 TDI (0x000000);
	I2C_STOP;
	FuseArray_TDI.row = 1;
	repeat RowCount {
		I2C_START;
		SDR 8 TDI (0x73);
		SDR_VERIFY Row_Width TDI (#0 ^ Row_Width) TDO (FuseArray_TDI);
		I2C_STOP;
	}
}

function fnExit {
	I2C_START;
	SDR 8 TDI (0x44);
	SDR 32 TDI (0x00000001);
	I2C_STOP;
}
]]></Script>
</SVF_Plus>
