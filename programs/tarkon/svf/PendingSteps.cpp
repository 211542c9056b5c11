#include "chain/XcfProject.h"
#include "programs/tarkon/svf/GenerateSVF.h"
#include "programs/tarkon/svf/SvfSupport.h"

int CGenerateSVFDlg::BuildSingleSVF(const char*, int, unsigned char) { svfgen::ReportBuildFailed(m_context); return kRefused; }
int CGenerateSVFDlg::BuildSequentialChainSVF(const char*, unsigned char) { svfgen::ReportBuildFailed(m_context); return kRefused; }
int CGenerateSVFDlg::WriteIscChainSVF(const char*, IscChain*, int, bool) { return kRefused; }
void CGenerateSVFDlg::BuildIscChain() {}
int CGenerateSVFDlg::ReadDataFile(const std::string&, DeviceInfo*, int, const char*, XcfChainDev*) { return kRefused; }
int CGenerateSVFDlg::ReadIniFile(const std::string&, DeviceInfo*, int, const char*) { return kRefused; }
int CGenerateSVFDlg::BuildChainEnableSVF(const char*, XcfProject*, int, XcfChain*, const char*) { return kRefused; }
int CGenerateSVFDlg::BuildChainDisableSVF(const char*, XcfProject*, int, XcfChain*) { return kRefused; }
int CGenerateSVFDlg::BuildKordelUsercodeSVF(const char*, XcfProject* project) { delete project; return 0; }
