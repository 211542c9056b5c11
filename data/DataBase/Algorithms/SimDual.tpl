<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE SVF_Plus SYSTEM "SVF_Plus.dtd">
<!-- The algorithm of the SimDual family: a device of the older protocol
     in a JTAG chain that the simulated board only passes through. Its
     5-bit instruction register takes all ones as BYPASS. -->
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
	</Parameter>
	<Operation_List label="Default">
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<Operation_List label="SVF">
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<Operation_List label="SVF Sequential Framed">
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<Operation_List label="SVF Sequential Unframed">
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<Operation_List label="Standard">
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
	</Operation_List>
	<Operation_List label="Standard Unframed">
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

function fnBypass {
	SIR Instruction_Length TDI (#1 ^ Instruction_Length);
	SDR 1 TDI (#0);
}
]]></Script>
</SVF_Plus>
