#include "BatchRecovery.h"

BatchRecovery::BatchRecovery(QObject* parent) : QObject(parent) {}

BatchRecovery::~BatchRecovery() {
    worker_.wait();
}

void BatchRecovery::start() {
    worker_.start([](const Worker::Control&) { return recoverBatchJournals(); },
                  [this](RecoveredBatches recovered) {
                      if (recovered.files.isEmpty() && recovered.lostPages == 0 &&
                          recovered.unreadable.isEmpty())
                          return;
                      emit found(recovered);
                  });
}
