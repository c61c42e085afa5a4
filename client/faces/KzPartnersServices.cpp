#include "client/faces/KzPartnersServices.h"

namespace {

KzPartnersServices::BatchUpdateFn &batchUpdateFn()
{
    static KzPartnersServices::BatchUpdateFn fn;
    return fn;
}

} // namespace

void KzPartnersServices::setBatchUpdateDialog(BatchUpdateFn fn)
{
    batchUpdateFn() = std::move(fn);
}

void KzPartnersServices::ShowBatchUpdate(const BatchUpdateRequest &request)
{
    if (batchUpdateFn())
        batchUpdateFn()(request);
}
