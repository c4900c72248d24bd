// The data source's one export.
#include "vorlan_ds.h"

TWPP_DS_ENTRY(vorlan_ds)
