<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE SVF_Plus SYSTEM "SVF_Plus.dtd">
<!-- The turbo algorithm of the SimFuse family for chain framing: every
     device enters (0xE8) and leaves (0xEF) programming mode together. -->
<SVF_Plus version="1.0">
	<Header>
		<Device name="DEVICE_NAME"/>
	</Header>
	<Setup>
		<StackSize>16</StackSize>
		<Interface protocol="JTAG_1149.1">
		</Interface>
	</Setup>
	<Parameter>
		<Instruction_Length value="INSTRUCTION_REGISTER_LENGTH"/>
	</Parameter>
	<Operation_List label="Default">
		"Enable Only" = { fnEnable ! Enter programming mode };
		"Disable Only" = { fnDisable ! Leave programming mode };
		"Bypass" = { fnBypass };
	</Operation_List>
	<Script><![CDATA[
function fnEnable {
	SIR 8 TDI (0xE8);
	RUN_TEST IDLE TCK 3;
}

function fnDisable {
	SIR 8 TDI (0xEF);
	RUN_TEST IDLE TCK 3;
}

function fnBypass {
}
]]></Script>
</SVF_Plus>
