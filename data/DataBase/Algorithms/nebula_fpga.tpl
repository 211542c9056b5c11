<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE SVF_Plus SYSTEM "SVF_Plus.dtd">
<!-- The algorithm of the Nebula FPGAs: the ID code and bypass.
     Instructions (6 bits): 0x01 IDCODE, 0x3F BYPASS. -->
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
		"Display ID" = { fnInit, fnDisplayID ! Read the ID code and save it };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<!-- The lists the SVF builders select, by their place after the
	     default one; an SVF file keeps no read, so the ID is only shifted. -->
	<Operation_List label="SVF">
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<Operation_List label="SVF Sequential Framed">
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<Operation_List label="SVF Sequential Unframed">
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<Operation_List label="Standard">
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<Operation_List label="Standard Unframed">
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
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
	SIR 6 TDI (0x01);
	IDRead.row = 1;
	SDR ID_Length TDI (#0 ^ ID_Length) TDO (IDRead);
	print (0,IDRead);
}

function fnDisplayID {
	datastream IDRead[1][ID_Length];
	SIR 6 TDI (0x01);
	IDRead.row = 1;
	SDR ID_Length TDI (#0 ^ ID_Length) TDO (IDRead);
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (ID,IDRead);
	fclose SaveFile;
}

function fnBypass {
	SIR 6 TDI (0x3F);
	SDR 1 TDI (#0);
}
]]></Script>
</SVF_Plus>
