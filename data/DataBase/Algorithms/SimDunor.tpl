<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE SVF_Plus SYSTEM "SVF_Plus.dtd">
<!-- The algorithm of the simulated first-generation Dunor parts: their ID
     code, the bypass, and the Kelmix reload of the configuration while
     boundary scan holds the pins at the states of the device's Kelmix
     options. Instructions: 0x01 IDCODE, 0x1C SAMPLE/PRELOAD, 0x15 hold the
     pins by boundary scan, 0x79 reload the configuration from the flash,
     0xFF BYPASS (which lets the pins go). -->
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
		<ID_Length value="DEVICE_ID_LENGTH"/>
		<BSCAN_Length value="BSCAN_LENGTH"/>
		<MDRDelay value="MDR_DELAY"/>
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
		<DataField name="HOLD_TDI">
			<FieldBlock row_width="BSCAN_LENGTH">
MDR_BSCANPROGRAM
			</FieldBlock>
		</DataField>
		<DataField name="HOLD_MASK">
			<FieldBlock row_width="BSCAN_LENGTH">
MDR_BSCANPROGRAMMASK
			</FieldBlock>
		</DataField>
	</Data>
	<Operation_List label="Default">
		"Display ID" = { fnInit, fnDisplayID ! Read the ID code and save it };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"FLASH Kelmix" = { fnInit, fnHold ! Hold the pins at their states,
			fnReload ! Reload the configuration from the flash, fnRelease ! Let the pins go };
	</Operation_List>
	<!-- The lists the SVF builders select, by their place after the
	     default one; an SVF file keeps no read, so the ID is only shifted. -->
	<Operation_List label="SVF">
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"FLASH Kelmix" = { fnInit, fnHold ! Hold the pins at their states,
			fnReload ! Reload the configuration from the flash, fnRelease ! Let the pins go };
	</Operation_List>
	<Operation_List label="SVF Sequential Framed">
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"FLASH Kelmix" = { fnInit, fnHold ! Hold the pins at their states,
			fnReload ! Reload the configuration from the flash, fnRelease ! Let the pins go };
	</Operation_List>
	<Operation_List label="SVF Sequential Unframed">
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"FLASH Kelmix" = { fnInit, fnHold ! Hold the pins at their states,
			fnReload ! Reload the configuration from the flash, fnRelease ! Let the pins go };
	</Operation_List>
	<Operation_List label="Standard">
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"FLASH Kelmix" = { fnInit, fnHold ! Hold the pins at their states,
			fnReload ! Reload the configuration from the flash, fnRelease ! Let the pins go };
	</Operation_List>
	<Operation_List label="Standard Unframed">
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"FLASH Kelmix" = { fnInit, fnHold ! Hold the pins at their states,
			fnReload ! Reload the configuration from the flash, fnRelease ! Let the pins go };
	</Operation_List>
	<Script><![CDATA[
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
}

function fnReadID {
	datastream IDRead[1][ID_Length];
	SIR 8 TDI (0x01);
	IDRead.row = 1;
	SDR ID_Length TDI (#0 ^ ID_Length) TDO (IDRead);
	print (0,IDRead);
}

function fnDisplayID {
	datastream IDRead[1][ID_Length];
	SIR 8 TDI (0x01);
	IDRead.row = 1;
	SDR ID_Length TDI (#0 ^ ID_Length) TDO (IDRead);
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (ID,IDRead);
	fclose SaveFile;
}

// The pins keep the preloaded states while the part reconfigures; a
// PROGRAMN pin (not the instruction) starts the reload when the options
// give its low and high states.
function fnHold {
	SIR 8 TDI (0x1C);
	SDR BSCAN_Length TDI (HOLD_TDI[1]);
	SIR 8 TDI (0x15);
}

function fnReload {
MDR_BSCANLOW
MDR_BSCANHIGH
	SIR 8 TDI (0x79);
	RUN_TEST IDLE TCK 3 DELAY MDRDelay;
	! The pins still hold their states after the reload;
	SIR 8 TDI (0x15);
	SDR_VERIFY BSCAN_Length TDI (HOLD_TDI[1]) TDO (HOLD_TDI[1]) MASK (HOLD_MASK[1]);
}

function fnRelease {
	SIR 8 TDI (0xFF);
	SDR 1 TDI (#0);
}

function fnBypass {
	SIR 8 TDI (0xFF);
	SDR 1 TDI (#0);
}
]]></Script>
</SVF_Plus>
