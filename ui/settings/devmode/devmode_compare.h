// Whether two settings records hold the same job settings: the test that keeps a
// profile identity on a record only while its settings are still the profile's.
#pragma once

#include <common/devmode.h>

// 1 when A and B agree in every job setting, else 0. Names, checksum, markers, the model
// record, the paper formats and the profile identity are not settings; the overlay and
// hold names are compared without regard to case.
int DevmodeSettingsEqual(const DriverDevmode* a, const DriverDevmode* b);
