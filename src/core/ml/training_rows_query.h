#pragma once

#include "core/ml/training_row.h"

#include <vector>

class DataManager;

// The learnt classifier's examples from storage: the newest `limit` sessions
// whose category is set and was given by the rules ("Правила") or by hand
// ("Ручная коррекция"), newest first. Sessions still in the write buffer are
// not among them. A failure is logged and answers the rows read so far.
std::vector<MLTrainingRow> query_training_rows(DataManager &data_manager, int limit = 10000);
