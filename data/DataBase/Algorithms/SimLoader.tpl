<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE SVF_Plus SYSTEM "SVF_Plus.dtd">
<!-- The algorithm of the simulated loading FPGAs (SL-10, TVL-10) as devices
     of their own: their ID code and the bypass. Their configuration goes
     through the flash behind them, which has its own algorithm.
     Instructions (8 bits): 0x09 IDCODE, all ones BYPASS. -->
<SVF_Plus version="1.0">
	<Header>
		<Device name="DEVICE_NAME"/>
	</Header>
	<Setup>
		<StackSize>16</StackSize>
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
		"Verify ID" = { fnInit ! Reset the TAP and set the chain around the device, fnCheckID ! Check the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<!-- The lists the SVF builders select, by their place after the
	     default one. -->
	<Operation_List label="SVF">
		"Verify ID" = { fnInit ! Reset the TAP and set the chain around the device, fnCheckID ! Check the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<Operation_List label="SVF Sequential Framed">
		"Verify ID" = { fnInit ! Reset the TAP and set the chain around the device, fnCheckID ! Check the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<Operation_List label="SVF Sequential Unframed">
		"Verify ID" = { fnInit ! Reset the TAP and set the chain around the device, fnCheckID ! Check the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<Operation_List label="Standard">
		"Verify ID" = { fnInit ! Reset the TAP and set the chain around the device, fnCheckID ! Check the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<Operation_List label="Standard Unframed">
		"Verify ID" = { fnInit ! Reset the TAP and set the chain around the device, fnCheckID ! Check the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<Script><![CDATA[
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
	SIR 8 TDI (0x09);
	SDR_VERIFY ID_Length TDI (#0 ^ ID_Length) TDO (ID_TDO[1]) MASK (ID_MASK[1]);
}

function fnBypass {
	SIR Instruction_Length TDI (#1 ^ Instruction_Length);
	SDR 1 TDI (#0);
}
]]></Script>
</SVF_Plus>
