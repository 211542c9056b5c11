<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE SVF_Plus SYSTEM "SVF_Plus.dtd">
<!-- The algorithm of the simulated board's Juvo2-type part: its ID code,
     the feature row (read and erased), the feature bits, the 128-bit
     manufacturing register, the two rows of its user flash, and the keys
     that lock its feature row. Instructions: 0x01 IDCODE, 0xE8 ENABLE,
     0xEF DISABLE, 0xC1 encryption key, 0xC2 feature bits, 0xC3
     manufacturing register, 0xC4 flash protection key, 0xC5 feature row
     lock, 0xC8 feature row, 0xCA and 0xCB the user flash rows. -->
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
		"Security Read Feature Row" = { fnInit, fnCheckID, fnReadFeatureRow ! Read the feature row };
		"Security Read Feature Bits" = { fnInit, fnCheckID, fnReadFeature ! Read the feature bits };
		"Security Check Feature Row" = { fnInit, fnCheckID, fnCheckFeatureRowLock ! Check the feature row lock };
		"Security Erase Feature Row" = { fnInit, fnCheckID, fnEnable,
			fnEraseFeatureRow ! Erase the feature row, fnExit };
		"Security Program Encryption Key with Lock" = { fnInit, fnCheckID, fnEnable,
			fnProgramSecurityKey ! Program the encryption key,
			fnLockWithSecurityKey ! Lock the feature row, fnExit };
		"Security Program Flash Protect Key with Lock" = { fnInit, fnCheckID, fnEnable,
			fnProgramProtectKey ! Program the flash protection key,
			fnLockWithProtectKey ! Lock the feature row, fnExit };
		"Security Program Feature Bits" = { fnInit, fnCheckID, fnEnable,
			fnProgramFeature ! Program the feature bits, fnExit };
		"Read Manufacturing Register" = { fnInit, fnCheckID, fnReadMfg ! Read the manufacturing register };
		"Program Manufacturing Register" = { fnInit, fnCheckID, fnEnable,
			fnProgramMfg ! Program the manufacturing register, fnExit };
		"XFLASH Display UFM" = { fnInit, fnCheckID, fnReadUfm ! Read the user flash };
		"XFLASH UFM Program,Verify" = { fnInit, fnCheckID, fnEnable, fnProgramUfm ! Program the user flash,
			fnVerifyUfm ! Verify the user flash, fnExit };
	</Operation_List>
	<!-- The lists the SVF builders select, by their place after the
	     default one. An SVF file keeps no read, so the ID is only
	     shifted; the registers a run takes from an editor have no SVF
	     form. -->
	<Operation_List label="SVF">
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"Security Erase Feature Row" = { fnInit, fnCheckID, fnEnable,
			fnEraseFeatureRow ! Erase the feature row, fnExit };
		"Security Program Encryption Key with Lock" = { fnInit, fnCheckID, fnEnable,
			fnProgramSecurityKey ! Program the encryption key,
			fnLockWithSecurityKey ! Lock the feature row, fnExit };
		"Security Program Flash Protect Key with Lock" = { fnInit, fnCheckID, fnEnable,
			fnProgramProtectKey ! Program the flash protection key,
			fnLockWithProtectKey ! Lock the feature row, fnExit };
		"XFLASH UFM Program,Verify" = { fnInit, fnCheckID, fnEnable, fnProgramUfm ! Program the user flash,
			fnVerifyUfm ! Verify the user flash, fnExit };
	</Operation_List>
	<Operation_List label="SVF Sequential Framed">
		"Display ID" = { fnInit, fnDisplayID ! Read the ID code and save it };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"Security Erase Feature Row" = { fnInit, fnCheckID, fnEnable,
			fnEraseFeatureRow ! Erase the feature row, fnExit };
		"Security Program Encryption Key with Lock" = { fnInit, fnCheckID, fnEnable,
			fnProgramSecurityKey ! Program the encryption key,
			fnLockWithSecurityKey ! Lock the feature row, fnExit };
		"Security Program Flash Protect Key with Lock" = { fnInit, fnCheckID, fnEnable,
			fnProgramProtectKey ! Program the flash protection key,
			fnLockWithProtectKey ! Lock the feature row, fnExit };
		"XFLASH UFM Program,Verify" = { fnInit, fnCheckID, fnEnable, fnProgramUfm ! Program the user flash,
			fnVerifyUfm ! Verify the user flash, fnExit };
		"Security Read Feature Row" = { fnInit, fnCheckID, fnReadFeatureRow ! Read the feature row };
		"Security Read Feature Bits" = { fnInit, fnCheckID, fnReadFeature ! Read the feature bits };
		"Security Check Feature Row" = { fnInit, fnCheckID, fnCheckFeatureRowLock ! Check the feature row lock };
		"Security Program Feature Bits" = { fnInit, fnCheckID, fnEnable,
			fnProgramFeature ! Program the feature bits, fnExit };
		"Read Manufacturing Register" = { fnInit, fnCheckID, fnReadMfg ! Read the manufacturing register };
		"Program Manufacturing Register" = { fnInit, fnCheckID, fnEnable,
			fnProgramMfg ! Program the manufacturing register, fnExit };
		"XFLASH Display UFM" = { fnInit, fnCheckID, fnReadUfm ! Read the user flash };
	</Operation_List>
	<Operation_List label="SVF Sequential Unframed">
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"Security Erase Feature Row" = { fnInit, fnCheckID, fnEnable,
			fnEraseFeatureRow ! Erase the feature row, fnExit };
		"Security Program Encryption Key with Lock" = { fnInit, fnCheckID, fnEnable,
			fnProgramSecurityKey ! Program the encryption key,
			fnLockWithSecurityKey ! Lock the feature row, fnExit };
		"Security Program Flash Protect Key with Lock" = { fnInit, fnCheckID, fnEnable,
			fnProgramProtectKey ! Program the flash protection key,
			fnLockWithProtectKey ! Lock the feature row, fnExit };
		"XFLASH UFM Program,Verify" = { fnInit, fnCheckID, fnEnable, fnProgramUfm ! Program the user flash,
			fnVerifyUfm ! Verify the user flash, fnExit };
	</Operation_List>
	<Operation_List label="Standard">
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"Security Erase Feature Row" = { fnInit, fnCheckID, fnEnable,
			fnEraseFeatureRow ! Erase the feature row, fnExit };
		"Security Program Encryption Key with Lock" = { fnInit, fnCheckID, fnEnable,
			fnProgramSecurityKey ! Program the encryption key,
			fnLockWithSecurityKey ! Lock the feature row, fnExit };
		"Security Program Flash Protect Key with Lock" = { fnInit, fnCheckID, fnEnable,
			fnProgramProtectKey ! Program the flash protection key,
			fnLockWithProtectKey ! Lock the feature row, fnExit };
		"XFLASH UFM Program,Verify" = { fnInit, fnCheckID, fnEnable, fnProgramUfm ! Program the user flash,
			fnVerifyUfm ! Verify the user flash, fnExit };
	</Operation_List>
	<Operation_List label="Standard Unframed">
		"Display ID" = { fnInit, fnReadID ! Read the ID code };
		"Bypass" = { fnInit, fnBypass ! Put the device in bypass };
		"Security Erase Feature Row" = { fnInit, fnCheckID, fnEnable,
			fnEraseFeatureRow ! Erase the feature row, fnExit };
		"Security Program Encryption Key with Lock" = { fnInit, fnCheckID, fnEnable,
			fnProgramSecurityKey ! Program the encryption key,
			fnLockWithSecurityKey ! Lock the feature row, fnExit };
		"Security Program Flash Protect Key with Lock" = { fnInit, fnCheckID, fnEnable,
			fnProgramProtectKey ! Program the flash protection key,
			fnLockWithProtectKey ! Lock the feature row, fnExit };
		"XFLASH UFM Program,Verify" = { fnInit, fnCheckID, fnEnable, fnProgramUfm ! Program the user flash,
			fnVerifyUfm ! Verify the user flash, fnExit };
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

function fnEnable {
	SIR 8 TDI (0xE8);
	RUN_TEST IDLE TCK 3;
}

function fnBypass {
	SIR 8 TDI (0xFF);
	SDR 1 TDI (#0);
}

// The part's registers hold what a scan leaves in them: each read shifts
// the value it read back in, so that reading changes nothing.

// The feature row as the device reads it out: bit 79 first.
function fnReadFeatureRow {
	datastream RowRead[1][80];
	SIR 8 TDI (0xC8);
	RowRead.row = 1;
	SDR 80 TDI (#0 ^ 80) TDO (RowRead);
	SDR 80 TDI (RowRead[1]);
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (STATUS_BIT,RowRead);
	fclose SaveFile;
}

// The top byte of the feature row is its lock: a locked row ends the
// check with the code that asks how it was locked. The row read is shifted
// back, so the check changes nothing.
function fnCheckFeatureRowLock {
	datastream RowRead[1][80];
	SIR 8 TDI (0xC8);
	RowRead.row = 1;
	SDR 80 TDI (#0 ^ 80) TDO (RowRead);
	SDR 80 TDI (RowRead[1]);
	TRY 1 {
		SDR_VERIFY 80 TDI (RowRead[1]) TDO (#0 ^ 80) MASK (0xFF000000000000000000);
	}
	ELSE {
		set_return_code (-91);
	}
}

// The part's erased feature row reads all zeros.
function fnEraseFeatureRow {
	SIR 8 TDI (0xC8);
	SDR 80 TDI (#0 ^ 80);
	RUN_TEST IDLE TCK 3;
}

function fnReadFeature {
	datastream FeatureRead[1][16];
	SIR 8 TDI (0xC2);
	FeatureRead.row = 1;
	SDR 16 TDI (#0 ^ 16) TDO (FeatureRead);
	SDR 16 TDI (FeatureRead[1]);
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (STATUS_BIT,FeatureRead);
	fclose SaveFile;
}

// A feature row locked with the flash protection key (lock 0x02) takes
// new feature bits only with that key: without a key, or with another one,
// nothing is written and the run ends with the code that asks for the key.
// The key register is read and shifted back, then compared with the key.
function fnProgramFeature {
	datastream LockRead[1][8];
	datastream KeyRead[1][64];
	SIR 8 TDI (0xC5);
	LockRead.row = 1;
	SDR 8 TDI (#0 ^ 8) TDO (LockRead);
	SDR 8 TDI (LockRead[1]);
	IF (LockRead[1] != 0x02) {
		SIR 8 TDI (0xC2);
		SDR 16 TDI (Config_Register_TDI[1]);
		RUN_TEST IDLE TCK 3;
	}
	ELSE {
		IF (ISPROTECTED == 1) {
			SIR 8 TDI (0xC4);
			KeyRead.row = 1;
			SDR 64 TDI (#0 ^ 64) TDO (KeyRead);
			SDR 64 TDI (KeyRead[1]);
			TRY 1 {
				SDR_VERIFY 64 TDI (KeyRead[1]) TDO (ProtectKey[1]);
				SIR 8 TDI (0xC2);
				SDR 16 TDI (Config_Register_TDI[1]);
				RUN_TEST IDLE TCK 3;
			}
			ELSE {
				set_return_code (-93);
			}
		}
		ELSE {
			set_return_code (-93);
		}
	}
}

function fnReadMfg {
	datastream MfgRead[1][128];
	SIR 8 TDI (0xC3);
	MfgRead.row = 1;
	SDR 128 TDI (#0 ^ 128) TDO (MfgRead);
	SDR 128 TDI (MfgRead[1]);
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (STATUS_BIT,MfgRead);
	fclose SaveFile;
}

function fnProgramMfg {
	SIR 8 TDI (0xC3);
	SDR 128 TDI (Config_Register_TDI[1]);
	RUN_TEST IDLE TCK 3;
}

// The user flash, a row of 128 bits through each of its two instructions.
function fnReadUfm {
	datastream UfmRead[2][128];
	UfmRead.row = 1;
	SIR 8 TDI (0xCA);
	SDR 128 TDI (#0 ^ 128) TDO (UfmRead);
	SDR 128 TDI (UfmRead[1]);
	SIR 8 TDI (0xCB);
	SDR 128 TDI (#0 ^ 128) TDO (UfmRead);
	SDR 128 TDI (UfmRead[2]);
	fopen SaveFile att "w" format "SVF_Plus";
	fwrite SaveFile (EFuseArray_TDI,UfmRead);
	fclose SaveFile;
}

function fnProgramUfm {
	EFuseArray_TDI.row = 1;
	SIR 8 TDI (0xCA);
	SDR 128 TDI (EFuseArray_TDI);
	SIR 8 TDI (0xCB);
	SDR 128 TDI (EFuseArray_TDI);
	RUN_TEST IDLE TCK 3;
}

// The rows keep what a scan shifts in: the verify shifts the values it
// expects.
function fnVerifyUfm {
	SIR 8 TDI (0xCA);
	SDR_VERIFY 128 TDI (EFuseArray_TDI[1]) TDO (EFuseArray_TDI[1]);
	SIR 8 TDI (0xCB);
	SDR_VERIFY 128 TDI (EFuseArray_TDI[2]) TDO (EFuseArray_TDI[2]);
}

// The keys are written, never read back: a part gives no key out.
function fnProgramSecurityKey {
	SIR 8 TDI (0xC1);
	SDR 128 TDI (SecurityKey[1]);
	RUN_TEST IDLE TCK 3;
}

function fnProgramProtectKey {
	SIR 8 TDI (0xC4);
	SDR 64 TDI (ProtectKey[1]);
	RUN_TEST IDLE TCK 3;
}

// The lock register names the key that locked the feature row: 0x01 the
// encryption key, 0x02 the flash protection key. It is read back: a lock
// the part did not take fails the run.
function fnLockWithSecurityKey {
	SIR 8 TDI (0xC5);
	SDR 8 TDI (0x01);
	RUN_TEST IDLE TCK 3;
	SDR_VERIFY 8 TDI (0x01) TDO (0x01);
}

function fnLockWithProtectKey {
	SIR 8 TDI (0xC5);
	SDR 8 TDI (0x02);
	RUN_TEST IDLE TCK 3;
	SDR_VERIFY 8 TDI (0x02) TDO (0x02);
}

function fnExit {
	SIR 8 TDI (0xEF);
	RUN_TEST IDLE TCK 3;
	STATE IDLE;
}
]]></Script>
</SVF_Plus>
