#pragma once

#include "core/classifier.h"

#include <QObject>
#include <QString>

// Collects the training rows and trains the learnt classifier, on a thread of
// its own. The starter moves the worker to a QThread, connects the thread's
// started() to run() and finished() to the thread's quit(), starts the
// thread, and starts no second training while one runs. Each run() reports
// progress 10, 30 and 100 and ends with exactly one finished().
class MLTrainWorker : public QObject
{
    Q_OBJECT
public:
    // Trains on storage's training rows (nullptr: no storage, nothing to train on).
    MLTrainWorker(MLCategoryClassifier *classifier, DataManager *data_manager);
    // Trains on the rows that `source` gives.
    MLTrainWorker(MLCategoryClassifier *classifier, MLCategoryClassifier::TrainingRowSource source);

    MLCategoryClassifier *classifier() const { return classifier_; }
    DataManager *data_manager() const { return data_manager_; }

Q_SIGNALS:
    void finished(bool success, const QString &message);
    void progress(int percent);

public Q_SLOTS:
    void run();

private:
    MLCategoryClassifier *classifier_;
    DataManager *data_manager_ = nullptr;
    MLCategoryClassifier::TrainingRowSource source_;
};
