#pragma once

#include "supabase/storage_bucket.h"

namespace zelmo::supabase {

// Entry point to file storage: storage().from("recordings").upload(...).
class StorageClient {
public:
    explicit StorageClient(RequestExecutor& executor) : m_executor(executor) {}

    StorageBucket from(const QString& bucket) const { return StorageBucket(m_executor, bucket); }

private:
    RequestExecutor& m_executor;
};

}  // namespace zelmo::supabase
