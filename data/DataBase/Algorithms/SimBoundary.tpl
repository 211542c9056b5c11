<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE SVF_Plus SYSTEM "SVF_Plus.dtd">
<!-- The algorithm of the SimBoundary family, the boundary-scan devices of
     the simulated board that carry no fuse array: their ID code, the
     bypass, the capture of their boundary register, and the MDR hold: the
     pins held by boundary scan for the delay of the device's MDR option.
     Instructions: 0x00 EXTEST, 0x01 IDCODE, 0x02 SAMPLE/PRELOAD, all ones
     BYPASS (which lets the pins go). -->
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
	</Data>
	<Operation_List label="Default">
		"Verify ID" = { fnInit ! Reset the TAP and set the chain around the device, fnCheckID ! Check the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"MDR" = { fnInit, fnCheckID ! Check the ID code, fnHold ! Hold the pins at their states,
			fnWait ! Keep them for the delay, fnBypass ! Let the pins go };
		"Capture Only" = { fnInit, fnCapture ! Capture the boundary register, fnSaveCapture ! Save it };
	</Operation_List>
	<!-- The lists the SVF builders select, by their place after the
	     default one. -->
	<Operation_List label="SVF">
		"Verify ID" = { fnInit ! Reset the TAP and set the chain around the device, fnCheckID ! Check the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"MDR" = { fnInit, fnCheckID ! Check the ID code, fnHold ! Hold the pins at their states,
			fnWait ! Keep them for the delay, fnBypass ! Let the pins go };
	</Operation_List>
	<Operation_List label="SVF Sequential Framed">
		"Verify ID" = { fnInit ! Reset the TAP and set the chain around the device, fnCheckID ! Check the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"MDR" = { fnInit, fnCheckID ! Check the ID code, fnHold ! Hold the pins at their states,
			fnWait ! Keep them for the delay, fnBypass ! Let the pins go };
		"Capture Only" = { fnInit, fnCapture ! Capture the boundary register, fnSaveCapture ! Save it };
	</Operation_List>
	<Operation_List label="SVF Sequential Unframed">
		"Verify ID" = { fnInit ! Reset the TAP and set the chain around the device, fnCheckID ! Check the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"MDR" = { fnInit, fnCheckID ! Check the ID code, fnHold ! Hold the pins at their states,
			fnWait ! Keep them for the delay, fnBypass ! Let the pins go };
	</Operation_List>
	<Operation_List label="Standard">
		"Verify ID" = { fnInit ! Reset the TAP and set the chain around the device, fnCheckID ! Check the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"MDR" = { fnInit, fnCheckID ! Check the ID code, fnHold ! Hold the pins at their states,
			fnWait ! Keep them for the delay, fnBypass ! Let the pins go };
	</Operation_List>
	<Operation_List label="Standard Unframed">
		"Verify ID" = { fnInit ! Reset the TAP and set the chain around the device, fnCheckID ! Check the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"MDR" = { fnInit, fnCheckID ! Check the ID code, fnHold ! Hold the pins at their states,
			fnWait ! Keep them for the delay, fnBypass ! Let the pins go };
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
	SIR Instruction_Length TDI ((#0 ^ (Instruction_Length - 1)) @ #1);
	SDR_VERIFY ID_Length TDI (#0 ^ ID_Length) TDO (ID_TDO[1]) MASK (ID_MASK[1]);
}

function fnBypass {
	SIR Instruction_Length TDI (#1 ^ Instruction_Length);
	SDR 1 TDI (#0);
}

function fnHold {
	SIR Instruction_Length TDI ((#0 ^ (Instruction_Length - 2)) @ #10);
	SDR BSCAN_Length TDI (HOLD_TDI[1]);
	SIR Instruction_Length TDI (#0 ^ Instruction_Length);
}

function fnWait {
	RUN_TEST IDLE TCK 3 DELAY MDRDelay;
}

function fnCapture {
	datastream BScanRead[1][BSCAN_Length];
	SIR Instruction_Length TDI ((#0 ^ (Instruction_Length - 2)) @ #10);
	BScanRead.row = 1;
	SDR BSCAN_Length TDI (#0 ^ BSCAN_Length) TDO (BScanRead);
}

function fnSaveCapture {
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (BSCAN_TDO, BScanRead);
	fclose SaveFile;
}
]]></Script>
</SVF_Plus>
