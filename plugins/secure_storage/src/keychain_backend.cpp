/*
 * Maps the three store operations onto qtkeychain jobs. Each method creates its job for the
 * service name and passes it to one shared helper, which sets the key, connects the callback and
 * starts it. When the job finishes, its error code becomes a status and the callback runs.
 */
#include "plugins/keychain_backend.h"

#include <qt6keychain/keychain.h>

namespace zelmo::plugins {
namespace {

template <typename JobType>
void runJob(JobType* job, const QString& key, SecureStorageBackend::Callback done) {
    // The job deletes itself after it has finished, so no one here keeps or frees the pointer.
    job->setAutoDelete(true);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job* finished) {
        SecureStorageBackend::Result result;
        switch (finished->error()) {
        case QKeychain::NoError:
            result.status = SecureStorageBackend::Status::Ok;
            // Only a read job carries text: for a write or a delete the cast gives null and the
            // value stays empty.
            if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(finished)) {
                result.value = reader->textData();
            }
            break;
        case QKeychain::EntryNotFound:
            result.status = SecureStorageBackend::Status::NotFound;
            break;
        default:
            result.status = SecureStorageBackend::Status::Failed;
            result.error = finished->errorString();
            break;
        }
        done(result);
    });
    job->start();
}

}  // namespace

KeychainBackend::KeychainBackend(QString service) : m_service(std::move(service)) {}

void KeychainBackend::read(const QString& key, Callback done) {
    runJob(new QKeychain::ReadPasswordJob(m_service), key, std::move(done));
}

void KeychainBackend::write(const QString& key, const QString& value, Callback done) {
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setTextData(value);
    runJob(job, key, std::move(done));
}

void KeychainBackend::remove(const QString& key, Callback done) {
    runJob(new QKeychain::DeletePasswordJob(m_service), key, std::move(done));
}

}  // namespace zelmo::plugins
