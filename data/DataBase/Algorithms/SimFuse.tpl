<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE SVF_Plus SYSTEM "SVF_Plus.dtd">
<!-- The algorithm of the SimFuse family, the fuse-array devices of the
     simulated board: erase, program, verify, read back, ID code and
     USERCODE. Instructions: 0x01 IDCODE, 0x03 USERCODE, 0xE1 ADDRESS,
     0xE2 PROGRAM, 0xE3 VERIFY, 0xE5 STATUS, 0xE8 ENABLE, 0xED ERASE,
     0xEF DISABLE, 0xC0 to 0xC7 the device registers, 0xCA and 0xCB the keys, 0xCC the security options, 0xE6 and 0xE7 program and verify through the cipher, 0x02 SAMPLE; erase and program keep the device busy for 100 clocks
     in Run-Test/Idle. -->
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
		<PWP value="PROGRAMING_PULSE_WIDTH"/>
		<PWE value="ERASE_PULSE_WIDTH"/>
		<PWV value="VERIFY_PULSE_WIDTH"/>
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
		"Erase,Program,Verify" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter programming mode,
			fnErase [ERASE] ! Erase the fuse array, fnProgram [PROGRAM] ! Program the fuse rows,
			fnVerify [VERIFY] ! Verify the fuse rows, fnExit ! Leave programming mode };
		"Erase Only" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array, fnExit };
		"Erase,Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgram [PROGRAM] ! Program the fuse rows, fnExit ! Leave programming mode: the part wakes up,
			VERIFY_PROGRAM_DONE_INIT ! Check that the part raised DONE };
		"Verify Only" = { fnInit, fnCheckID, fnEnable, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"Re-Initialize" = { fnInit, fnExit ! Leave the programming mode a failed operation left on };
		"Read and Save JEDEC" = { fnInit, fnCheckID, fnEnable, fnReadBack [READ] ! Read the fuse rows back,
			fnCaptureUsercode ! Read the USERCODE, fnSaveWithUsercode ! Save the rows and the USERCODE read, fnExit };
		"Calculate Checksum" = { fnInit, fnCheckID, fnEnable, fnReadBack [READ] ! Read the fuse rows back,
			fnSave ! Save the rows read for the sum, fnExit };
		"Calculate Data CRC" = { fnInit, fnCheckID, fnEnable, fnReadBack [READ] ! Read the fuse rows back,
			fnSave ! Save the rows read for the CRC, fnExit };
		"Display ID" = { fnInit, fnDisplayID ! Read the ID code and save it };
		"Read USERCODE" = { fnInit, fnReadUsercode ! Read the USERCODE };
		"Verify USERCODE" = { fnInit, fnVerifyUsercode ! Compare the USERCODE with the data file's };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"Read DONE Bit" = { fnInit, fnCheckID ! Check the ID code,
			fnReadDone ! Read and save the status register that holds DONE };
		"Display USERCODE" = { fnInit, fnCaptureUsercode ! Read the USERCODE,
			fnSaveUsercode ! Save the USERCODE read };
		"Read Control Register0" = { fnInit, fnCheckID, fnReadControl0 ! Read control register 0 };
		"Program Control Register0" = { fnInit, fnCheckID, fnEnable,
			fnProgramControl0 ! Program control register 0, fnExit };
		"Read Control Register1" = { fnInit, fnCheckID, fnReadControl1 ! Read control register 1 };
		"Program Control Register1" = { fnInit, fnCheckID, fnEnable,
			fnProgramControl1 ! Program control register 1, fnExit };
		"Security Read Feature Bits" = { fnInit, fnCheckID, fnReadFeature ! Read the feature bits };
		"Security Program Feature Bits" = { fnInit, fnCheckID, fnEnable,
			fnProgramFeature ! Program the feature bits, fnExit };
		"Read Manufacturing Register" = { fnInit, fnCheckID, fnReadMfg ! Read the manufacturing register };
		"Program Manufacturing Register" = { fnInit, fnCheckID, fnEnable,
			fnProgramMfg ! Program the manufacturing register, fnExit };
		"Read CONFIG Register" = { fnInit, fnCheckID, fnReadConfig ! Read the CONFIG register };
		"Program CONFIG Register" = { fnInit, fnCheckID, fnEnable,
			fnProgramConfig ! Program the CONFIG register, fnExit };
		"Read Status Register" = { fnInit, fnCheckID, fnReadStatus ! Read the status register };
		"Read Programming Status" = { fnInit, fnCheckID, fnReadPins ! Capture the programming pins };
		"Manufacturing Read MES Fuses" = { fnInit, fnCheckID, fnReadMes ! Read the MES register };
		"XFLASH Display TAG" = { fnInit, fnCheckID, fnReadTag ! Read the TAG memory };
		"XFLASH TAG Program,Verify" = { fnInit, fnCheckID, fnEnable, fnProgramTag ! Program the TAG memory,
			fnVerifyTag ! Verify the TAG memory, fnExit };
		"XSRAM Read EBR" = { fnInit, fnCheckID, fnEnable, fnReadBack [READ] ! Read the rows with the EBR back,
			fnSave ! Save the rows read, fnExit };
		"Read EBR" = { fnInit, fnCheckID, fnEnable, fnReadBack [READ] ! Read the rows with the EBR back,
			fnSave ! Save the rows read, fnExit };
		"Program with Static EBR" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgram [PROGRAM] ! Program the fuse rows with the EBR read before,
			fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"XFLASH Program USF from PROM file" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgram [PROGRAM] ! Program the fuse rows with the PROM image in the EBR,
			fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"FLASH Erase,Program,Verify" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter programming mode,
			fnErase [ERASE] ! Erase the flash array, fnProgram [PROGRAM] ! Program the flash rows,
			fnVerify [VERIFY] ! Verify the flash rows, fnExit ! Leave programming mode };
		"Program Only" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgram [PROGRAM] ! Program the fuse rows, fnExit };
		"Serial Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows,
			fnExit ! Leave programming mode: the part wakes up and raises DONE };
		"FLASH Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the flash array,
			fnProgram [PROGRAM] ! Program the flash rows, fnExit };
		"Program,Verify" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"XFLASH Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the flash array in the background,
			fnProgram [PROGRAM] ! Program the flash rows, fnExit };
		"Intelligent Erase,Program,Verify" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"Byte-wide Erase,Program,Verify" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"XEE Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array in the background,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"XSRAM Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array in the background,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"JTAG Burst Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"Fast Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"XSRAM Fast Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array in the background,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"Security Program Encryption Key" = { fnInit, fnCheckID, fnEnable,
			fnProgramSecurityKey ! Program the encryption key, fnExit };
		"Security Program Flash Protect Key" = { fnInit, fnCheckID, fnEnable,
			fnProgramProtectKey ! Program the flash protection key, fnExit };
		"SRAM Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Clear the configuration cells,
			fnProgram [PROGRAM] ! Load the fuse rows into the configuration cells,
			fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"PCM Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array through the processor port,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"Security Erase,Program,Verify" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgramEncrypted [PROGRAM] ! Program the encrypted rows: the part decrypts them with the key it holds,
			fnVerifyEncrypted [VERIFY] ! Verify the rows encrypted again by the part, fnExit };
		"Security EPV with Encrypt Only Option" = { fnInit, fnCheckID, fnEnable,
			fnProgramSecurityKey ! Program the encryption key, fnErase [ERASE] ! Erase the fuse array,
			fnProgramEncrypted [PROGRAM] ! Program the encrypted rows with that key,
			fnVerifyEncrypted [VERIFY] ! Verify the encrypted rows,
			fnProgramEncryptOnly ! Set the option that the part takes encrypted data only, fnExit };
	</Operation_List>
	<!-- The lists the SVF builders select: standard SVF, each row one
	     scan and each wait a RUNTEST in Run-Test/Idle, no loops. -->
	<Operation_List label="SVF">
		"Erase,Program,Verify" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter programming mode,
			fnErase [ERASE] ! Erase the fuse array, fnProgramRows [PROGRAM] ! Program the fuse rows,
			fnVerifyRows [VERIFY] ! Verify the fuse rows, fnExit ! Leave programming mode };
		"Erase Only" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array, fnExit };
		"Erase,Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgramRows [PROGRAM] ! Program the fuse rows, fnExit ! Leave programming mode: the part wakes up,
			VERIFY_PROGRAM_DONE_INIT ! Check that the part raised DONE };
		"Verify Only" = { fnInit, fnCheckID, fnEnable, fnVerifyRows [VERIFY] ! Verify the fuse rows, fnExit };
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Read USERCODE" = { fnInit, fnReadUsercode ! Read the USERCODE };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"FLASH Erase,Program,Verify" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter programming mode,
			fnErase [ERASE] ! Erase the flash array, fnProgramRows [PROGRAM] ! Program the flash rows,
			fnVerifyRows [VERIFY] ! Verify the flash rows, fnExit ! Leave programming mode };
		"Program Only" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgramRows [PROGRAM] ! Program the fuse rows, fnExit };
		"FLASH Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the flash array,
			fnProgramRows [PROGRAM] ! Program the flash rows, fnExit };
		"Erase,Program,Verify,Secure" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter programming mode,
			fnErase [ERASE] ! Erase the fuse array, fnProgramRows [PROGRAM] ! Program the fuse rows,
			fnVerifyRows [VERIFY] ! Verify the fuse rows, fnSecure ! Set the security bit,
			fnExit ! Leave programming mode };
		"Verify ID" = { fnInit, fnCheckID ! Check the ID code };
		"Program,Verify" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgramRows [PROGRAM] ! Program the fuse rows, fnVerifyRows [VERIFY] ! Verify the fuse rows, fnExit };
		"Serial Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgramRows [PROGRAM] ! Program the fuse rows, fnVerifyRows [VERIFY] ! Verify the fuse rows, fnExit };
		"Intelligent Erase,Program,Verify" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgramRows [PROGRAM] ! Program the fuse rows, fnVerifyRows [VERIFY] ! Verify the fuse rows, fnExit };
		"Byte-wide Erase,Program,Verify" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgramRows [PROGRAM] ! Program the fuse rows, fnVerifyRows [VERIFY] ! Verify the fuse rows, fnExit };
		"XEE Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array in the background,
			fnProgramRows [PROGRAM] ! Program the fuse rows, fnVerifyRows [VERIFY] ! Verify the fuse rows, fnExit };
		"SRAM Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Clear the configuration cells,
			fnProgramRows [PROGRAM] ! Program the fuse rows, fnVerifyRows [VERIFY] ! Verify the fuse rows, fnExit };
		"XSRAM Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array in the background,
			fnProgramRows [PROGRAM] ! Program the fuse rows, fnVerifyRows [VERIFY] ! Verify the fuse rows, fnExit };
		"PCM Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array through the processor port,
			fnProgramRows [PROGRAM] ! Program the fuse rows, fnVerifyRows [VERIFY] ! Verify the fuse rows, fnExit };
		"JTAG Burst Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgramRows [PROGRAM] ! Program the fuse rows, fnVerifyRows [VERIFY] ! Verify the fuse rows, fnExit };
		"Fast Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgramRows [PROGRAM] ! Program the fuse rows, fnVerifyRows [VERIFY] ! Verify the fuse rows, fnExit };
		"XSRAM Fast Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array in the background,
			fnProgramRows [PROGRAM] ! Program the fuse rows, fnVerifyRows [VERIFY] ! Verify the fuse rows, fnExit };
		"XFLASH Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the flash array in the background,
			fnProgramRows [PROGRAM] ! Program the flash rows, fnExit };
		"Security Program Encryption Key" = { fnInit, fnCheckID, fnEnable,
			fnProgramSecurityKey ! Program the encryption key, fnExit };
		"Security Program Flash Protect Key" = { fnInit, fnCheckID, fnEnable,
			fnProgramProtectKey ! Program the flash protection key, fnExit };
		"Security Erase,Program,Verify" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgramEncrypted [PROGRAM] ! Program the encrypted rows: the part decrypts them with the key it holds,
			fnVerifyEncrypted [VERIFY] ! Verify the rows encrypted again by the part, fnExit };
		"Security EPV with Encrypt Only Option" = { fnInit, fnCheckID, fnEnable,
			fnProgramSecurityKey ! Program the encryption key, fnErase [ERASE] ! Erase the fuse array,
			fnProgramEncrypted [PROGRAM] ! Program the encrypted rows with that key,
			fnVerifyEncrypted [VERIFY] ! Verify the encrypted rows,
			fnProgramEncryptOnly ! Set the option that the part takes encrypted data only, fnExit };
	</Operation_List>
	<Operation_List label="SVF Sequential Framed">
		"Erase,Program,Verify" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter programming mode,
			fnErase [ERASE] ! Erase the fuse array, fnProgramRows [PROGRAM] ! Program the fuse rows,
			fnVerifyRows [VERIFY] ! Verify the fuse rows, fnExit ! Leave programming mode };
		"Erase Only" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array, fnExit };
		"Erase,Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgramRows [PROGRAM] ! Program the fuse rows, fnExit ! Leave programming mode: the part wakes up,
			VERIFY_PROGRAM_DONE_INIT ! Check that the part raised DONE };
		"Verify Only" = { fnInit, fnCheckID, fnEnable, fnVerifyRows [VERIFY] ! Verify the fuse rows, fnExit };
		"Display ID" = { fnInit, fnDisplayID ! Read the ID code and save it };
		"Read USERCODE" = { fnInit, fnReadUsercode ! Read the USERCODE };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"FLASH Erase,Program,Verify" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter programming mode,
			fnErase [ERASE] ! Erase the flash array, fnProgramRows [PROGRAM] ! Program the flash rows,
			fnVerifyRows [VERIFY] ! Verify the flash rows, fnExit ! Leave programming mode };
		"Program Only" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgramRows [PROGRAM] ! Program the fuse rows, fnExit };
		"FLASH Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the flash array,
			fnProgramRows [PROGRAM] ! Program the flash rows, fnExit };
		"Re-Initialize" = { fnInit, fnExit ! Leave the programming mode a failed operation left on };
		"Read and Save JEDEC" = { fnInit, fnCheckID, fnEnable, fnReadBack [READ] ! Read the fuse rows back,
			fnCaptureUsercode ! Read the USERCODE, fnSaveWithUsercode ! Save the rows and the USERCODE read, fnExit };
		"Calculate Checksum" = { fnInit, fnCheckID, fnEnable, fnReadBack [READ] ! Read the fuse rows back,
			fnSave ! Save the rows read for the sum, fnExit };
		"Calculate Data CRC" = { fnInit, fnCheckID, fnEnable, fnReadBack [READ] ! Read the fuse rows back,
			fnSave ! Save the rows read for the CRC, fnExit };
		"Verify USERCODE" = { fnInit, fnVerifyUsercode ! Compare the USERCODE with the data file's };
		"Read DONE Bit" = { fnInit, fnCheckID ! Check the ID code,
			fnReadDone ! Read and save the status register that holds DONE };
		"Display USERCODE" = { fnInit, fnCaptureUsercode ! Read the USERCODE,
			fnSaveUsercode ! Save the USERCODE read };
		"Read Control Register0" = { fnInit, fnCheckID, fnReadControl0 ! Read control register 0 };
		"Program Control Register0" = { fnInit, fnCheckID, fnEnable,
			fnProgramControl0 ! Program control register 0, fnExit };
		"Read Control Register1" = { fnInit, fnCheckID, fnReadControl1 ! Read control register 1 };
		"Program Control Register1" = { fnInit, fnCheckID, fnEnable,
			fnProgramControl1 ! Program control register 1, fnExit };
		"Security Read Feature Bits" = { fnInit, fnCheckID, fnReadFeature ! Read the feature bits };
		"Security Program Feature Bits" = { fnInit, fnCheckID, fnEnable,
			fnProgramFeature ! Program the feature bits, fnExit };
		"Read Manufacturing Register" = { fnInit, fnCheckID, fnReadMfg ! Read the manufacturing register };
		"Program Manufacturing Register" = { fnInit, fnCheckID, fnEnable,
			fnProgramMfg ! Program the manufacturing register, fnExit };
		"Read CONFIG Register" = { fnInit, fnCheckID, fnReadConfig ! Read the CONFIG register };
		"Program CONFIG Register" = { fnInit, fnCheckID, fnEnable,
			fnProgramConfig ! Program the CONFIG register, fnExit };
		"Read Status Register" = { fnInit, fnCheckID, fnReadStatus ! Read the status register };
		"Read Programming Status" = { fnInit, fnCheckID, fnReadPins ! Capture the programming pins };
		"Manufacturing Read MES Fuses" = { fnInit, fnCheckID, fnReadMes ! Read the MES register };
		"XFLASH Display TAG" = { fnInit, fnCheckID, fnReadTag ! Read the TAG memory };
		"XFLASH TAG Program,Verify" = { fnInit, fnCheckID, fnEnable, fnProgramTag ! Program the TAG memory,
			fnVerifyTag ! Verify the TAG memory, fnExit };
		"XSRAM Read EBR" = { fnInit, fnCheckID, fnEnable, fnReadBack [READ] ! Read the rows with the EBR back,
			fnSave ! Save the rows read, fnExit };
		"Read EBR" = { fnInit, fnCheckID, fnEnable, fnReadBack [READ] ! Read the rows with the EBR back,
			fnSave ! Save the rows read, fnExit };
		"Program with Static EBR" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgram [PROGRAM] ! Program the fuse rows with the EBR read before,
			fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"XFLASH Program USF from PROM file" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgram [PROGRAM] ! Program the fuse rows with the PROM image in the EBR,
			fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"Serial Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows,
			fnExit ! Leave programming mode: the part wakes up and raises DONE };
		"Program,Verify" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"XFLASH Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the flash array in the background,
			fnProgram [PROGRAM] ! Program the flash rows, fnExit };
		"Intelligent Erase,Program,Verify" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"Byte-wide Erase,Program,Verify" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"XEE Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array in the background,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"XSRAM Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array in the background,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"JTAG Burst Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"Fast Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"XSRAM Fast Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array in the background,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"Security Program Encryption Key" = { fnInit, fnCheckID, fnEnable,
			fnProgramSecurityKey ! Program the encryption key, fnExit };
		"Security Program Flash Protect Key" = { fnInit, fnCheckID, fnEnable,
			fnProgramProtectKey ! Program the flash protection key, fnExit };
		"SRAM Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Clear the configuration cells,
			fnProgram [PROGRAM] ! Load the fuse rows into the configuration cells,
			fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"PCM Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array through the processor port,
			fnProgram [PROGRAM] ! Program the fuse rows, fnVerify [VERIFY] ! Verify the fuse rows, fnExit };
		"Security Erase,Program,Verify" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgramEncrypted [PROGRAM] ! Program the encrypted rows: the part decrypts them with the key it holds,
			fnVerifyEncrypted [VERIFY] ! Verify the rows encrypted again by the part, fnExit };
		"Security EPV with Encrypt Only Option" = { fnInit, fnCheckID, fnEnable,
			fnProgramSecurityKey ! Program the encryption key, fnErase [ERASE] ! Erase the fuse array,
			fnProgramEncrypted [PROGRAM] ! Program the encrypted rows with that key,
			fnVerifyEncrypted [VERIFY] ! Verify the encrypted rows,
			fnProgramEncryptOnly ! Set the option that the part takes encrypted data only, fnExit };
	</Operation_List>
	<Operation_List label="SVF Sequential Unframed">
		"Erase,Program,Verify" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter programming mode,
			fnErase [ERASE] ! Erase the fuse array, fnProgramRows [PROGRAM] ! Program the fuse rows,
			fnVerifyRows [VERIFY] ! Verify the fuse rows, fnExit ! Leave programming mode };
		"Erase Only" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array, fnExit };
		"Erase,Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgramRows [PROGRAM] ! Program the fuse rows, fnExit ! Leave programming mode: the part wakes up,
			VERIFY_PROGRAM_DONE_INIT ! Check that the part raised DONE };
		"Verify Only" = { fnInit, fnCheckID, fnEnable, fnVerifyRows [VERIFY] ! Verify the fuse rows, fnExit };
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Read USERCODE" = { fnInit, fnReadUsercode ! Read the USERCODE };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"FLASH Erase,Program,Verify" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter programming mode,
			fnErase [ERASE] ! Erase the flash array, fnProgramRows [PROGRAM] ! Program the flash rows,
			fnVerifyRows [VERIFY] ! Verify the flash rows, fnExit ! Leave programming mode };
		"Program Only" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgramRows [PROGRAM] ! Program the fuse rows, fnExit };
		"FLASH Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the flash array,
			fnProgramRows [PROGRAM] ! Program the flash rows, fnExit };
	</Operation_List>
	<Operation_List label="Standard">
		"Erase,Program,Verify" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter programming mode,
			fnErase [ERASE] ! Erase the fuse array, fnProgramRows [PROGRAM] ! Program the fuse rows,
			fnVerifyRows [VERIFY] ! Verify the fuse rows, fnExit ! Leave programming mode };
		"Erase Only" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array, fnExit };
		"Erase,Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgramRows [PROGRAM] ! Program the fuse rows, fnExit ! Leave programming mode: the part wakes up,
			VERIFY_PROGRAM_DONE_INIT ! Check that the part raised DONE };
		"Verify Only" = { fnInit, fnCheckID, fnEnable, fnVerifyRows [VERIFY] ! Verify the fuse rows, fnExit };
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Read USERCODE" = { fnInit, fnReadUsercode ! Read the USERCODE };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"FLASH Erase,Program,Verify" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter programming mode,
			fnErase [ERASE] ! Erase the flash array, fnProgramRows [PROGRAM] ! Program the flash rows,
			fnVerifyRows [VERIFY] ! Verify the flash rows, fnExit ! Leave programming mode };
		"Program Only" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgramRows [PROGRAM] ! Program the fuse rows, fnExit };
		"FLASH Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the flash array,
			fnProgramRows [PROGRAM] ! Program the flash rows, fnExit };
	</Operation_List>
	<Operation_List label="Standard Unframed">
		"Erase,Program,Verify" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter programming mode,
			fnErase [ERASE] ! Erase the fuse array, fnProgramRows [PROGRAM] ! Program the fuse rows,
			fnVerifyRows [VERIFY] ! Verify the fuse rows, fnExit ! Leave programming mode };
		"Erase Only" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array, fnExit };
		"Erase,Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgramRows [PROGRAM] ! Program the fuse rows, fnExit ! Leave programming mode: the part wakes up,
			VERIFY_PROGRAM_DONE_INIT ! Check that the part raised DONE };
		"Verify Only" = { fnInit, fnCheckID, fnEnable, fnVerifyRows [VERIFY] ! Verify the fuse rows, fnExit };
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Read USERCODE" = { fnInit, fnReadUsercode ! Read the USERCODE };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"FLASH Erase,Program,Verify" = { fnInit ! Reset the TAP and set the chain around the device,
			fnCheckID ! Check the ID code, fnEnable ! Enter programming mode,
			fnErase [ERASE] ! Erase the flash array, fnProgramRows [PROGRAM] ! Program the flash rows,
			fnVerifyRows [VERIFY] ! Verify the flash rows, fnExit ! Leave programming mode };
		"Program Only" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the fuse array,
			fnProgramRows [PROGRAM] ! Program the fuse rows, fnExit };
		"FLASH Program" = { fnInit, fnCheckID, fnEnable, fnErase [ERASE] ! Erase the flash array,
			fnProgramRows [PROGRAM] ! Program the flash rows, fnExit };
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
	RowCount = TotalFuse / Row_Width;
}

function fnCheckID {
	SIR 8 TDI (0x01);
	SDR_VERIFY ID_Length TDI (#0 ^ ID_Length) TDO (ID_TDO[1]) MASK (ID_MASK[1]);
}

function fnEnable {
	SIR 8 TDI (0xE8);
	RUN_TEST IDLE TCK 3;
}

// The status register reads 0 once the device is no longer busy.
function fnErase {
	! Erase the fuse array;
	SIR 8 TDI (0xED);
	RUN_TEST IDLE TCK 120 DELAY PWE;
	SIR 8 TDI (0xE5);
	SDR_VERIFY 8 TDI (0x00) TDO (0x00) MASK (0x01);
}

// After the rows are verified: read-back gives zeros from then on.
function fnSecure {
	SIR 8 TDI (0xE4);
	RUN_TEST IDLE TCK 120 DELAY PWP;
	SIR 8 TDI (0xE5);
	SDR_VERIFY 8 TDI (0x00) TDO (0x00) MASK (0x01);
}

// Rows go in from address 0 on; each program moves the address on by one.
function fnProgram {
	SIR 8 TDI (0xE1);
	SDR Address_Length TDI (#0 ^ Address_Length);
	SIR 8 TDI (0xE2);
	FuseArray_TDI.row = 1;
	repeat RowCount {
		SDR Row_Width TDI (FuseArray_TDI);
		RUN_TEST IDLE TCK 120 DELAY PWP;
	}
	SIR 8 TDI (0xE5);
	SDR_VERIFY 8 TDI (0x00) TDO (0x00) MASK (0x01);
}

function fnVerify {
	SIR 8 TDI (0xE1);
	SDR Address_Length TDI (#0 ^ Address_Length);
	SIR 8 TDI (0xE3);
	FuseArray_TDI.row = 1;
	repeat RowCount {
		SDR_VERIFY Row_Width TDI (#0 ^ Row_Width) TDO (FuseArray_TDI) MASK (FuseArray_MASK);
	}
}

function fnReadBack {
	datastream ReadBack[TotalFuse / Row_Width][Row_Width];
	SIR 8 TDI (0xE1);
	SDR Address_Length TDI (#0 ^ Address_Length);
	SIR 8 TDI (0xE3);
	ReadBack.row = 1;
	repeat RowCount {
		SDR Row_Width TDI (#0 ^ Row_Width) TDO (ReadBack);
	}
}

function fnSave {
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (FuseArray_TDI,ReadBack);
	fclose SaveFile;
}

// The read-back file holds the part's USERCODE too: a verify of the part
// against its own read-back also checks the USERCODE it holds.
function fnSaveWithUsercode {
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (FuseArray_TDI,ReadBack);
	fclose SaveFile;
	fopen SaveFile att "wa" format "SVF_Plus";
	fwrite SaveFile (Usercode_TDI,UsercodeRead);
	fclose SaveFile;
}

function fnReadID {
	datastream IDRead[1][ID_Length];
	SIR 8 TDI (0x01);
	IDRead.row = 1;
	SDR ID_Length TDI (#0 ^ ID_Length) TDO (IDRead);
	print (0,IDRead);
}

// The ID code read and saved for the display in one function: a turbo run
// keeps a function's streams only while the function runs.
function fnDisplayID {
	datastream IDRead[1][ID_Length];
	SIR 8 TDI (0x01);
	IDRead.row = 1;
	SDR ID_Length TDI (#0 ^ ID_Length) TDO (IDRead);
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (ID,IDRead);
	fclose SaveFile;
}

// The display takes DONE from the status register: its third bit from the
// least significant end (the first in serial access). A cable with its
// DONE pin connected reads the pin instead.
function fnReadDone {
	datastream DoneRead[1][8];
	SIR 8 TDI (0xE5);
	DoneRead.row = 1;
	SDR 8 TDI (0x00) TDO (DoneRead);
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (DONE_BIT,DoneRead);
	fclose SaveFile;
}

function fnReadUsercode {
	datastream UsercodeRead[1][Usercode_Length];
	SIR 8 TDI (0x03);
	UsercodeRead.row = 1;
	SDR Usercode_Length TDI (#0 ^ Usercode_Length) TDO (UsercodeRead);
	print (0,UsercodeRead);
}

// The display shows the saved value itself; a print here would show it twice.
function fnCaptureUsercode {
	datastream UsercodeRead[1][Usercode_Length];
	SIR 8 TDI (0x03);
	UsercodeRead.row = 1;
	SDR Usercode_Length TDI (#0 ^ Usercode_Length) TDO (UsercodeRead);
}

function fnVerifyUsercode {
	SIR 8 TDI (0x03);
	SDR_VERIFY Usercode_Length TDI (#0 ^ Usercode_Length) TDO (Usercode_TDI[1]);
}

function fnSaveUsercode {
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (Usercode_TDI,UsercodeRead);
	fclose SaveFile;
}

function fnBypass {
	SIR 8 TDI (0xFF);
	SDR 1 TDI (#0);
}

// Each row one scan of its own (each scan takes the next): the builder
// writes the repeat out row by row, so that SVF players without loops take
// the file, whatever the part's row count.
function fnProgramRows {
	SIR 8 TDI (0xE1);
	SDR Address_Length TDI (#0 ^ Address_Length);
	SIR 8 TDI (0xE2);
	FuseArray_TDI.row = 1;
	repeat RowCount {
		SDR Row_Width TDI (FuseArray_TDI);
		RUN_TEST IDLE TCK 120 DELAY PWP;
	}
	SIR 8 TDI (0xE5);
	SDR_VERIFY 8 TDI (0x00) TDO (0x00) MASK (0x01);
}

// A JEDEC file brings no mask: every fuse is compared.
function fnVerifyRows {
	SIR 8 TDI (0xE1);
	SDR Address_Length TDI (#0 ^ Address_Length);
	SIR 8 TDI (0xE3);
	FuseArray_TDI.row = 1;
	repeat RowCount {
		SDR_VERIFY Row_Width TDI (#0 ^ Row_Width) TDO (FuseArray_TDI);
	}
}

// The device registers: 0xC0 and 0xC1 control registers 0 and 1, 0xC2
// feature bits, 0xC3 manufacturing register, 0xC4 CONFIG register. A read
// saves the value under the field its program operation takes.
function fnReadControl0 {
	datastream Control0Read[1][32];
	SIR 8 TDI (0xC0);
	Control0Read.row = 1;
	SDR 32 TDI (#0 ^ 32) TDO (Control0Read);
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (Control_Register_0_TDI,Control0Read);
	fclose SaveFile;
}

function fnProgramControl0 {
	SIR 8 TDI (0xC0);
	SDR 32 TDI (Control_Register_0_TDI[1]);
	RUN_TEST IDLE TCK 3;
}

function fnReadControl1 {
	datastream Control1Read[1][32];
	SIR 8 TDI (0xC1);
	Control1Read.row = 1;
	SDR 32 TDI (#0 ^ 32) TDO (Control1Read);
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (Control_Register_1_TDI,Control1Read);
	fclose SaveFile;
}

function fnProgramControl1 {
	SIR 8 TDI (0xC1);
	SDR 32 TDI (Control_Register_1_TDI[1]);
	RUN_TEST IDLE TCK 3;
}

function fnReadFeature {
	datastream FeatureRead[1][16];
	SIR 8 TDI (0xC2);
	FeatureRead.row = 1;
	SDR 16 TDI (#0 ^ 16) TDO (FeatureRead);
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (STATUS_BIT,FeatureRead);
	fclose SaveFile;
}

// The keys go into the part's key registers, 0xCA and 0xCB.
function fnProgramSecurityKey {
	SIR 8 TDI (0xCA);
	SDR 128 TDI (SecurityKey[1]);
	RUN_TEST IDLE TCK 3;
}

function fnProgramProtectKey {
	SIR 8 TDI (0xCB);
	SDR 64 TDI (ProtectKey[1]);
	RUN_TEST IDLE TCK 3;
}

function fnProgramFeature {
	SIR 8 TDI (0xC2);
	SDR 16 TDI (Config_Register_TDI[1]);
	RUN_TEST IDLE TCK 3;
}

function fnReadMfg {
	datastream MfgRead[1][32];
	SIR 8 TDI (0xC3);
	MfgRead.row = 1;
	SDR 32 TDI (#0 ^ 32) TDO (MfgRead);
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (Control_Register_0_TDI,MfgRead);
	fclose SaveFile;
}

function fnProgramMfg {
	SIR 8 TDI (0xC3);
	SDR 32 TDI (Control_Register_0_TDI[1]);
	RUN_TEST IDLE TCK 3;
}

function fnReadConfig {
	datastream ConfigRead[1][8];
	SIR 8 TDI (0xC4);
	ConfigRead.row = 1;
	SDR 8 TDI (#0 ^ 8) TDO (ConfigRead);
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (STATUS_BIT,ConfigRead);
	fclose SaveFile;
}

function fnProgramConfig {
	SIR 8 TDI (0xC4);
	SDR 8 TDI (Config_Register_TDI[1]);
	RUN_TEST IDLE TCK 3;
}

// 0xC7 the 32-bit status register, 0xC5 the MES register, 0xC6 the TAG
// memory, 0x02 SAMPLE of the boundary register with the programming pins.
function fnReadStatus {
	datastream StatusRead[1][32];
	SIR 8 TDI (0xC7);
	StatusRead.row = 1;
	SDR 32 TDI (#0 ^ 32) TDO (StatusRead);
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (STATUS_BIT,StatusRead);
	fclose SaveFile;
}

function fnReadPins {
	datastream PinsRead[1][16];
	SIR 8 TDI (0x02);
	PinsRead.row = 1;
	SDR 16 TDI (#0 ^ 16) TDO (PinsRead);
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (BSCAN_TDO,PinsRead);
	fclose SaveFile;
}

// A part that left programming mode configured raises DONE, the first cell
// of its boundary register; the check reads that cell alone.
function VERIFY_PROGRAM_DONE_INIT {
	SIR 8 TDI (0x02);
	SDR_VERIFY 16 TDI (#0 ^ 16) TDO (0x0001) MASK (0x0001);
}

function fnReadMes {
	datastream MesRead[1][64];
	SIR 8 TDI (0xC5);
	MesRead.row = 1;
	SDR 64 TDI (#0 ^ 64) TDO (MesRead);
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (STATUS_BIT,MesRead);
	fclose SaveFile;
}

function fnReadTag {
	datastream TagRead[1][64];
	SIR 8 TDI (0xC6);
	TagRead.row = 1;
	SDR 64 TDI (#0 ^ 64) TDO (TagRead);
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (ArchArray_TDI,TagRead);
	fclose SaveFile;
}

function fnProgramTag {
	SIR 8 TDI (0xC6);
	SDR 64 TDI (ArchArray_TDI[1]);
	RUN_TEST IDLE TCK 3;
}

// The register keeps what a scan shifts in: the verify shifts the value
// it expects.
function fnVerifyTag {
	SIR 8 TDI (0xC6);
	SDR_VERIFY 64 TDI (ArchArray_TDI[1]) TDO (ArchArray_TDI[1]);
}

// An encrypted file's rows go through the part's cipher, 0xE6 to program
// and 0xE7 to verify: the part decrypts them with its key register, and a
// verify reads them encrypted again, as the file holds them.
function fnProgramEncrypted {
	SIR 8 TDI (0xE1);
	SDR Address_Length TDI (#0 ^ Address_Length);
	SIR 8 TDI (0xE6);
	FuseArray_TDI.row = 1;
	repeat RowCount {
		SDR Row_Width TDI (FuseArray_TDI);
		RUN_TEST IDLE TCK 120 DELAY PWP;
	}
	SIR 8 TDI (0xE5);
	SDR_VERIFY 8 TDI (0x00) TDO (0x00) MASK (0x01);
}

function fnVerifyEncrypted {
	SIR 8 TDI (0xE1);
	SDR Address_Length TDI (#0 ^ Address_Length);
	SIR 8 TDI (0xE7);
	FuseArray_TDI.row = 1;
	repeat RowCount {
		SDR_VERIFY Row_Width TDI (#0 ^ Row_Width) TDO (FuseArray_TDI);
	}
}

// 0xCC the security options; bit 0: the part takes encrypted data only.
function fnProgramEncryptOnly {
	SIR 8 TDI (0xCC);
	SDR 8 TDI (0x01);
	RUN_TEST IDLE TCK 3;
}

function fnExit {
	SIR 8 TDI (0xEF);
	RUN_TEST IDLE TCK 3;
	STATE IDLE;
}
]]></Script>
</SVF_Plus>
