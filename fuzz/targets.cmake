# One line per fuzz target. Seeds are globs; "@N:glob" puts byte N before
# each file, for targets whose first byte chooses a device or a mode.
# MAX_LEN keeps the inputs of the text targets short (their seeds are cut
# into pieces of that size), so that each runs many of them a second.
# ${S} is the source tree, ${D} the third-party test files, ${T} the targets.

tarkon_add_fuzzer(xcf SOURCES ${T}/xcf.cpp LIBS XcfCodec XcfModel DICT xml.dict
  SEEDS ${S}/chain/tests/data/*.xcf)
tarkon_add_fuzzer(xcf_cipher SOURCES ${T}/xcf_cipher.cpp LIBS XcfCodec cx0714 SEEDS ${S}/chain/tests/data/full.xcf)
tarkon_add_fuzzer(xdf SOURCES ${T}/xdf.cpp LIBS XdfCodec TKDeviceInfo DICT xml.dict
  SEEDS ${S}/devicedb/tests/data/*.xdf ${S}/data/DataBase/*.xdf ${S}/dataconv/tests/data/*.xdf)
tarkon_add_fuzzer(svpdata SOURCES ${T}/svpdata.cpp LIBS SvpDataCodec SvpData DICT xml.dict
  SEEDS ${S}/fusedata/tests/data/*.div)
tarkon_add_fuzzer(calc SOURCES ${T}/calc.cpp LIBS SvpCalc SvpLexTree SvpData bkit03)
tarkon_add_fuzzer(tokens SOURCES ${T}/tokens.cpp LIBS SvpLexTree)
tarkon_add_fuzzer(jdf SOURCES ${T}/jdf.cpp LIBS fmap_dll SEEDS ${S}/fusemap/tests/data/*.jdf)
tarkon_add_fuzzer(fmap_jedec SOURCES ${T}/fmap_jedec.cpp LIBS fmap_dll
  SEEDS @0:${S}/fusemap/tests/data/stride.jed @1:${S}/fusemap/tests/data/phys.jed
        @2:${S}/fusemap/tests/data/arch.jed @3:${S}/fusemap/tests/data/block.jed
        @4:${S}/fusemap/tests/data/extra.jed @5:${S}/fusemap/tests/data/keyed.jed
        @6:${S}/fusemap/tests/data/matrix.jed @7:${S}/fusemap/tests/data/segment.jed
        @8:${S}/fusemap/tests/data/timed.jed @0:${D}/jedec/*.jed)
tarkon_add_fuzzer(rowfile SOURCES ${T}/rowfile.cpp LIBS fmap_dll)
tarkon_add_fuzzer(response SOURCES ${T}/response.cpp LIBS fmap_dll)
tarkon_add_fuzzer(fmap_chain SOURCES ${T}/fmap_chain.cpp LIBS fmap_dll)
tarkon_add_fuzzer(tdo SOURCES ${T}/tdo.cpp LIBS tdotool_lib)
tarkon_add_fuzzer(tdotool_cmdline SOURCES ${T}/tdotool_cmdline.cpp LIBS tdotool_lib)
tarkon_add_fuzzer(fmap_cmdline SOURCES ${T}/fmap_cmdline.cpp LIBS fmap_dll)
tarkon_add_fuzzer(board SOURCES ${T}/board.cpp LIBS TarkonSim SEEDS ${S}/sim/boards/*.json)
tarkon_add_fuzzer(settings SOURCES ${T}/settings.cpp LIBS PlatformSettings)
tarkon_add_fuzzer(partlists SOURCES ${T}/partlists.cpp LIBS BvkUtility
  SEEDS ${S}/data/PartLists.txt ${S}/rules/tests/data/*.txt)
tarkon_add_fuzzer(catalogue SOURCES ${T}/catalogue.cpp LIBS bkit03 SEEDS @0:${S}/data/ErrorList.txt)
tarkon_add_fuzzer(xmlwalker SOURCES ${T}/xmlwalker.cpp LIBS XmlWalker bkit03 DICT xml.dict
  SEEDS @0:${S}/chain/tests/data/full.xcf @1:${S}/devicedb/tests/data/Fixture.xdf
        @0:${S}/fusedata/tests/data/*.div @1:${S}/data/DataBase/Algorithms/*.svp
        @2:${S}/data/*.dtd @3:${S}/chain/tests/data/legacy.xcf)
tarkon_add_fuzzer(svflint SOURCES ${T}/svflint.cpp LIBS SvfLint MAX_LEN 8192
  SEEDS ${S}/algorithm/tests/data/*.svf ${S}/sim/tests/data/*.svf ${D}/svf/*.svf)
tarkon_add_fuzzer(svp SOURCES ${T}/svp.cpp LIBS SvpReader DICT xml.dict
  SEEDS ${S}/data/DataBase/Algorithms/*.svp ${S}/algorithm/runner/tests/data/*.svp)
tarkon_add_fuzzer(bsdl SOURCES ${T}/bsdl.cpp LIBS BsdlLoader
  SEEDS ${S}/bsdl/tests/data/*.bsd ${S}/sim/boards/*.bsd ${D}/bsdl/*)
tarkon_add_fuzzer(bitfile SOURCES ${T}/bitfile.cpp LIBS XfpCodec)
tarkon_add_fuzzer(bitmodel SOURCES ${T}/bitmodel.cpp LIBS XfpCodec XdfCodec TKDeviceInfo bkit03)
tarkon_add_fuzzer(xfp_script SOURCES ${T}/xfp_script.cpp LIBS XfpCodec DICT xml.dict
  SEEDS ${S}/bitstream/tests/data/*.xfp)
tarkon_add_fuzzer(xfp_isc SOURCES ${T}/xfp_isc.cpp LIBS XfpCodec bkit03 SEEDS ${S}/bitstream/tests/data/*.isc)
tarkon_add_fuzzer(jedcodec SOURCES ${T}/jedcodec.cpp LIBS JedCodec XdfCodec TKDeviceInfo SvpData
  SEEDS @0:${S}/dataconv/tests/data/plain.jed @1:${S}/dataconv/tests/data/22v10.jed
        @2:${S}/dataconv/tests/data/22lv10.jed @3:${S}/dataconv/tests/data/nesko14.jed
        @4:${S}/dataconv/tests/data/juvo2.jed @5:${S}/dataconv/tests/data/dunor2.jed
        @6:${S}/dataconv/tests/data/zelmoplus.jed @7:${S}/dataconv/tests/data/2128di.jed
        @8:${S}/dataconv/tests/data/kestrel1.jed @1:${D}/jedec/*.jed)
tarkon_add_fuzzer(qord2i SOURCES ${T}/qord2i.cpp LIBS qorD2i
  SEEDS ${S}/fusemap/tests/data/*.jed ${D}/jedec/*.jed)
tarkon_add_fuzzer(firmware_hex SOURCES ${T}/firmware_hex.cpp LIBS UsbLink SEEDS ${D}/hex/*.hex)
tarkon_add_fuzzer(hex SOURCES ${T}/hex.cpp LIBS JedCodec
  SEEDS @0:${D}/hex/*.hex @1:${D}/hex/*.s19)
tarkon_add_fuzzer(bitconv SOURCES ${T}/bitconv.cpp LIBS JedCodec XdfCodec TKDeviceInfo SvpData PlatformSystem)
tarkon_add_fuzzer(isc SOURCES ${T}/isc.cpp LIBS JedCodec XdfCodec TKDeviceInfo SvpData PlatformSystem
  SEEDS @0:${S}/dataconv/tests/data/isc/*.isc @1:${S}/dataconv/tests/data/isc/wide35.isc
        @2:${S}/dataconv/tests/data/isc/vorpel.isc @3:${S}/dataconv/tests/data/isc/full.isc)
tarkon_add_fuzzer(chainlist SOURCES ${T}/chainlist.cpp LIBS qorD2i)
tarkon_add_fuzzer(chainlister_cmdline SOURCES ${T}/chainlister_cmdline.cpp LIBS ChainListCore)
tarkon_add_fuzzer(ateout SOURCES ${T}/ateout.cpp LIBS AteOut XcfModel
  SEEDS @0:${S}/converters/tests/data/ate/vectors.tst @1:${S}/converters/tests/data/ate/vectors.tst
        @2:${S}/converters/tests/data/ate/vectors.tst @9:${S}/converters/tests/data/ate/vectors.tst
        @16:${S}/converters/tests/data/ate/vectors.tst @29:${S}/converters/tests/data/ate/vectors.tst)
tarkon_add_fuzzer(ieee1532_bsdl SOURCES ${T}/ieee1532_bsdl.cpp LIBS ScanUnit IscModel
  SEEDS ${S}/sim/boards/cpld1532*.bsd ${S}/bsdl/tests/data/*.bsd ${D}/bsdl/*)
tarkon_add_fuzzer(ieee1532_data SOURCES ${T}/ieee1532_data.cpp LIBS ScanUnit IscModel
  SEEDS ${S}/sim/boards/cpld1532*.isc ${S}/dataconv/tests/data/isc/*.isc)
tarkon_add_fuzzer(vecscript SOURCES ${T}/vecscript.cpp LIBS VecScript
  SEEDS @0:${S}/vecscript/tests/data/declarations.svp @1:${S}/vecscript/tests/data/bridge*.svp
        @1:${S}/vecscript/tests/data/bscan.svp @3:${S}/vecscript/tests/data/bscan.svp)
tarkon_add_fuzzer(legacy_import SOURCES ${T}/legacy_import.cpp LIBS TarkonShellImport TarkonShellCore XcfModel XdfCodec)
tarkon_add_fuzzer(shell_files SOURCES ${T}/shell_files.cpp LIBS TarkonShellCore XdfCodec)
tarkon_add_fuzzer(cmdline SOURCES ${T}/cmdline.cpp LIBS TarkonStartup TarkonShellCore)
tarkon_add_fuzzer(pelto8_asm SOURCES ${T}/pelto8_asm.cpp LIBS Qor8Asm SEEDS @0:${S}/tools/qor8asm/tests/data/*.s)
tarkon_add_fuzzer(pelto8_prom SOURCES ${T}/pelto8_prom.cpp LIBS Qor8Sim)
tarkon_add_fuzzer(pelto8_netlist SOURCES ${T}/pelto8_netlist.cpp LIBS Qor8Asm MAX_LEN 262144)
tarkon_add_fuzzer(qor8asm_cmdline SOURCES ${T}/qor8asm_cmdline.cpp LIBS Qor8Asm)
tarkon_add_fuzzer(qor8sim_cmdline SOURCES ${T}/qor8sim_cmdline.cpp LIBS Qor8Sim)
tarkon_add_fuzzer(tke2hex SOURCES ${T}/tke2hex.cpp LIBS tkehex)
tarkon_add_fuzzer(fusehex SOURCES ${T}/fusehex.cpp LIBS fusehex_lib
  SEEDS @0:${D}/jedec/*.jed @1:${D}/jedec/*.jed)
tarkon_add_fuzzer(jedbuild SOURCES ${T}/jedbuild.cpp LIBS jedbuild_lib XdfCodec TKDeviceInfo SvpData
  SEEDS ${S}/tools/jedbuild/tests/data/*.svf)
tarkon_add_fuzzer(devlist SOURCES ${T}/devlist.cpp LIBS ChainListCore
  SEEDS ${S}/programs/bridge/tests/data/*.lst)
tarkon_add_fuzzer(svfplayer SOURCES ${T}/svfplayer.cpp LIBS SvfPlayer MAX_LEN 8192
  SEEDS ${S}/svfplayer/tests/data/*.svf ${D}/svf/*.svf)
tarkon_add_fuzzer(svf2tke SOURCES ${T}/svf2tke.cpp LIBS TSvf2Tke MAX_LEN 8192
  SEEDS @0:${D}/svf/*.svf @4:${D}/svf/*.svf @20:${S}/examples/*.svf)
tarkon_add_fuzzer(stapl SOURCES ${T}/stapl.cpp LIBS StaplRunner
  SEEDS ${D}/stapl/*)
tarkon_add_fuzzer(hextext SOURCES ${T}/hextext.cpp LIBS JedCodec)
tarkon_add_fuzzer(job SOURCES ${T}/job.cpp LIBS JobCodec JobModel DICT xml.dict
  SEEDS ${S}/programs/fleet/tests/data/*.job)
tarkon_add_fuzzer(fleet_cmdline SOURCES ${T}/fleet_cmdline.cpp LIBS FleetCore PlatformSystem)
tarkon_add_fuzzer(tke SOURCES ${T}/tke.cpp LIBS SvfStepperFiles TkeDecoder)
tarkon_add_fuzzer(markup SOURCES ${T}/markup.cpp LIBS TarkonWidgetModels DICT markup.dict)
tarkon_add_fuzzer(placement SOURCES ${T}/placement.cpp LIBS TarkonWidgetModels)
tarkon_add_fuzzer(registry SOURCES ${T}/registry.cpp LIBS PlatformSettings)
tarkon_add_fuzzer(promwright_ini SOURCES ${T}/promwright_ini.cpp LIBS PromwrightCore)
tarkon_add_fuzzer(promwright_args SOURCES ${T}/promwright_args.cpp LIBS PromwrightCore)
tarkon_add_fuzzer(svf_irlength SOURCES ${T}/svf_irlength.cpp LIBS BvkUtility MAX_LEN 8192
  SEEDS ${S}/examples/*.svf ${D}/svf/*.svf ${D}/stapl/*)
tarkon_add_fuzzer(stapl_text SOURCES ${T}/stapl_text.cpp LIBS StaplStepperDebugger TarkonWidgetModels MAX_LEN 2048
  SEEDS ${D}/stapl/*)
tarkon_add_fuzzer(tap_presets SOURCES ${T}/tap_presets.cpp LIBS StepperCore MAX_LEN 4096
  SEEDS ${D}/stapl/* ${S}/examples/*.svf ${D}/svf/*.svf)
tarkon_add_fuzzer(editor_colour SOURCES ${T}/editor_colour.cpp LIBS EditorCore TarkonWidgetModels MAX_LEN 262144
  SEEDS ${S}/examples/*.jed ${D}/jedec/*.jed ${S}/fuzz/seeds/bitconv/*.rbt)
tarkon_add_fuzzer(qoreditor_cmdline SOURCES ${T}/qoreditor_cmdline.cpp LIBS EditorCore)
tarkon_add_fuzzer(svf_text SOURCES ${T}/svf_text.cpp LIBS SvfStepperDebug TarkonWidgetModels MAX_LEN 4096
  SEEDS ${S}/examples/*.svf ${D}/svf/*.svf)
tarkon_add_fuzzer(stapl_actions SOURCES ${T}/stapl_actions.cpp LIBS KestradStaplActions
  SEEDS ${D}/stapl/*)
tarkon_add_fuzzer(hexpaste SOURCES ${T}/hexpaste.cpp LIBS TarkonWidgetModels)
tarkon_add_fuzzer(listvalues SOURCES ${T}/listvalues.cpp LIBS TarkonWidgetModels)
tarkon_add_fuzzer(smtp SOURCES ${T}/smtp.cpp LIBS TarkonShellSupport)
tarkon_add_fuzzer(version_file SOURCES ${T}/version_file.cpp LIBS TarkonShellSupport)
tarkon_add_fuzzer(kestrad_args SOURCES ${T}/kestrad_args.cpp LIBS KestradApp)
tarkon_add_fuzzer(sspi_split SOURCES ${T}/sspi_split.cpp LIBS TarkonSspiTable)
tarkon_add_fuzzer(ate_lines SOURCES ${T}/ate_lines.cpp LIBS tarkon_ate)
tarkon_add_fuzzer(hp_file SOURCES ${T}/hp_file.cpp LIBS KestradPanels TarkonShellCore
  SEEDS ${S}/programs/kestrad/panels/tests/data/*.hp)
tarkon_add_fuzzer(chain_stapl_actions SOURCES ${T}/chain_stapl_actions.cpp LIBS TarkonChainView
  SEEDS ${D}/stapl/*)
tarkon_add_fuzzer(promtext SOURCES ${T}/promtext.cpp LIBS TarkonDialogs XmlWalker)
tarkon_add_fuzzer(bitstring SOURCES ${T}/bitstring.cpp LIBS TarkonDialogs)
tarkon_add_fuzzer(memtext SOURCES ${T}/memtext.cpp LIBS TarkonDialogs XmlWalker
  SEEDS @16:${S}/programs/tarkon/dialogs/tests/data/*.mem)
tarkon_add_fuzzer(ebrimage SOURCES ${T}/ebrimage.cpp LIBS TarkonDialogs TKDeviceInfo)
tarkon_add_fuzzer(heximage SOURCES ${T}/heximage.cpp LIBS JedCodec
  SEEDS @0:${D}/hex/*.hex @1:${D}/hex/*.s19)
tarkon_add_fuzzer(iov_head SOURCES ${T}/iov_head.cpp LIBS TarkonDialogs
  SEEDS ${S}/programs/tarkon/dialogs/tests/data/*.iov)
tarkon_add_fuzzer(iov SOURCES ${T}/iov.cpp LIBS TarkonDialogs TarkonWidgetModels)
tarkon_add_fuzzer(app_bsdl SOURCES ${T}/app_bsdl.cpp LIBS TarkonDialogs TarkonShellCore TKDeviceInfo)
tarkon_add_fuzzer(genbsdl SOURCES ${T}/genbsdl.cpp LIBS TarkonGenBsdl TarkonShellCore ScanUnit IscModel
  SEEDS @0:${S}/programs/tarkon/generators/bsdl/tests/data/design.jed
        @1:${S}/programs/tarkon/generators/bsdl/tests/data/design.isc
        @2:${S}/examples/sb24.bsm @2:${S}/programs/tarkon/generators/bsdl/tests/data/*.bsm)
tarkon_add_fuzzer(tke_player SOURCES ${T}/tke_player.cpp LIBS TKProcessor TkeDecoder
  SEEDS ${S}/fuzz/seeds/tke/* @0:${S}/vecscript/tests/data/*.tke @1:${S}/vecscript/tests/data/*.tke)
tarkon_add_fuzzer(svp_runner SOURCES ${T}/svp_runner.cpp LIBS SvpRunner SvpReader SvpPort SvpData bkit03 DICT xml.dict
  SEEDS @0:${S}/data/DataBase/Algorithms/*.svp @1:${S}/data/DataBase/Algorithms/*.svp
        @2:${S}/data/DataBase/Algorithms/*.svp @4:${S}/algorithm/runner/tests/data/*.svp)
tarkon_add_fuzzer(xfp_run SOURCES ${T}/xfp_run.cpp LIBS XfpCodec DICT xml.dict
  SEEDS @0:${S}/bitstream/tests/data/*.xfp @4:${S}/bitstream/tests/data/*.xfp @27:${S}/data/DataBase/Scripts/*.xfp)
tarkon_add_fuzzer(vecscript_data SOURCES ${T}/vecscript_data.cpp LIBS VecScript
  SEEDS @0:${S}/fuzz/seeds/bitconv/*.bit @0:${S}/programs/tarkon/dialogs/tests/data/*.bit
        @1:${S}/fuzz/seeds/bitconv/*.rbt @5:${S}/vecscript/tests/data/long_lines.rbt
        @50:${S}/vecscript/tests/data/lines.mrbt @64:${S}/vecscript/tests/data/tmpBitstream.bin)
tarkon_add_fuzzer(bsdl_item SOURCES ${T}/bsdl_item.cpp LIBS TarkonShellCore
  SEEDS @0:${S}/bsdl/tests/data/*.bsd @1:${D}/bsdl/* @2:${S}/sim/boards/*.bsd @5:${D}/bsdl/*.bsd
        @10:${S}/sim/boards/*.bsd)
tarkon_add_fuzzer(converter_args SOURCES ${T}/converter_args.cpp LIBS TSvf2Tke tkehex fusehex_lib jedbuild_lib)
tarkon_add_fuzzer(stepper_args SOURCES ${T}/stepper_args.cpp LIBS StaplStepperShell SvfStepperShell)
tarkon_add_fuzzer(promwright_cmdline SOURCES ${T}/promwright_cmdline.cpp LIBS PromwrightCore)
tarkon_add_fuzzer(kestrad_cmdline SOURCES ${T}/kestrad_cmdline.cpp LIBS KestradApp TarkonShellCore)
target_compile_definitions(fuzz_converter_args PRIVATE TARKON_TESTDATA_DIR="${D}")
target_compile_definitions(fuzz_promwright_cmdline PRIVATE TARKON_TESTDATA_DIR="${D}")
