<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE SVF_Plus SYSTEM "SVF_Plus.dtd">
<!-- The algorithm of the simulated second-generation Dunor part, whose
     EBR read comes back as a configuration bitstream: the fuse rows with
     the control register 0 and the USERCODE that the bitstream carries.
     Instructions: 0x01 IDCODE, 0x03 USERCODE, 0xE1 ADDRESS, 0xE3 VERIFY
     (the rows read out), 0xE8 ENABLE, 0xEF DISABLE, 0xC0 control
     register 0, 0xFF BYPASS. -->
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
		"Display ID" = { fnInit, fnDisplayID ! Read the ID code and save it };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"Read EBR" = { fnInit, fnCheckID, fnEnable, fnReadBack [READ] ! Read the fuse rows with the EBR back,
			fnSave ! Save the rows with the control register and USERCODE that the bitstream needs, fnExit };
	</Operation_List>
	<!-- The lists the SVF builders select, by their place after the
	     default one; an SVF file keeps no read, so the ID is only shifted,
	     and the EBR read of this family is refused in SVF mode. -->
	<Operation_List label="SVF">
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<Operation_List label="SVF Sequential Framed">
		"Display ID" = { fnInit, fnDisplayID ! Read the ID code and save it };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"Read EBR" = { fnInit, fnCheckID, fnEnable, fnReadBack [READ] ! Read the fuse rows with the EBR back,
			fnSave ! Save the rows with the control register and USERCODE that the bitstream needs, fnExit };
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

function fnCheckID {
	SIR 8 TDI (0x01);
	SDR_VERIFY ID_Length TDI (#0 ^ ID_Length) TDO (ID_TDO[1]) MASK (ID_MASK[1]);
}

function fnEnable {
	SIR 8 TDI (0xE8);
	RUN_TEST IDLE TCK 3;
}

function fnReadBack {
	datastream ReadBack[TotalFuse / Row_Width][Row_Width];
	datastream Control0Read[1][32];
	datastream UsercodeRead[1][Usercode_Length];
	SIR 8 TDI (0xE1);
	SDR Address_Length TDI (#0 ^ Address_Length);
	SIR 8 TDI (0xE3);
	ReadBack.row = 1;
	repeat TotalFuse / Row_Width {
		SDR Row_Width TDI (#0 ^ Row_Width) TDO (ReadBack);
	}
	SIR 8 TDI (0xC0);
	Control0Read.row = 1;
	SDR 32 TDI (#0 ^ 32) TDO (Control0Read);
	SIR 8 TDI (0x03);
	UsercodeRead.row = 1;
	SDR Usercode_Length TDI (#0 ^ Usercode_Length) TDO (UsercodeRead);
}

function fnSave {
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (FuseArray_TDI,ReadBack);
	fclose SaveFile;
	fopen SaveFile att "wa" format "SVF_Plus";
	fwrite SaveFile (Control_Register_0_TDI,Control0Read);
	fclose SaveFile;
	fopen SaveFile att "wa" format "SVF_Plus";
	fwrite SaveFile (Usercode_TDI,UsercodeRead);
	fclose SaveFile;
}

function fnExit {
	SIR 8 TDI (0xEF);
	RUN_TEST IDLE TCK 3;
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

function fnBypass {
	SIR 8 TDI (0xFF);
	SDR 1 TDI (#0);
}
]]></Script>
</SVF_Plus>
