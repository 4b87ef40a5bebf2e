#include "core/ml/training_rows_query.h"

#include "core/data_manager.h"

std::vector<MLTrainingRow> query_training_rows(DataManager &data_manager, int limit)
{
    return data_manager.get_all_data_for_ml(limit);
}
