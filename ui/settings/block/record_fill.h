// Filling one record of a settings block from a settings record and the model's
// resources, kind by kind: what the builder writes into a new record and, without the
// defaults, what the update writes into an existing one.
#pragma once

#include <common/devmode.h>
#include <common/settings_block.h>
#include <ui/settings/model_tables.h>

struct RecordSource {
  HMODULE module;                  // the module whose resources describe the models
  const DriverDevmode* devmode;    // the current values, and the model
  const DriverDevmode* defaults;   // the default values; null leaves defaults and limits as they are
  const DcdSupportEntry* entry;    // the model list's entry (a number's limits), or null
};

// Writes the values and choices of `record`, whose header is set, as kind `kind` and the
// table of settings say. A record whose kind is not its setting's gets only what its
// kind alone gives (a number's limits from the list); the rest stays as it is.
void FillSettingRecord(SettingRecordHeader* record, WORD kind, const RecordSource& source);

// The record of setting 79: the density and the toner saving as one value.
WORD DarknessValue(const DriverDevmode& devmode);

// Sets the ranges of the printer's own papers in a paper record; `keepCustomForms`
// (the update) keeps the custom forms when PCL XL alone rules out the user papers.
void SetPaperRanges(PaperSetting* record, const DriverDevmode& devmode, bool keepCustomForms);
