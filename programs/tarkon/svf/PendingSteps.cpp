#include "chain/XcfProject.h"
#include "programs/tarkon/svf/GenerateSVF.h"
#include "programs/tarkon/svf/SvfSupport.h"

int CGenerateSVFDlg::BuildChainEnableSVF(const char*, XcfProject*, int, XcfChain*, const char*) { return kRefused; }
int CGenerateSVFDlg::BuildChainDisableSVF(const char*, XcfProject*, int, XcfChain*) { return kRefused; }
int CGenerateSVFDlg::BuildKordelUsercodeSVF(const char*, XcfProject* project) { delete project; return 0; }
