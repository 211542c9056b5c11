#pragma once

// The device family and operation rules: operation, family and device
// predicates, TKE generation properties, character and file helpers.
#include "rules/CharFileUtil.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"
#include "rules/TKEProperties.h"
