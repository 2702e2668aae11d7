#pragma once

// The holder-number checks a certificate needs are the document writers' own.
#include "dfe/xml/dfeAuxiliar.h"
