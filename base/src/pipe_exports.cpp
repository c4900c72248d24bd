// C exports of named pipes: thin shims over the server and client ends.
#include "VLBase.h"

#include "named_pipe_client.h"
#include "named_pipe_server.h"
#include "vl_export_guard.h"

#include <memory>

using vl::guardedExport;

// What the C handle points to. The record owns the server end, so deleting it destroys that end
// too.
struct VLNamedPipeServerRecord {
    std::unique_ptr<vl::base::NamedPipeServer> server;
};

struct VLNamedPipeClientRecord {
    std::unique_ptr<vl::base::NamedPipeClient> client;
};

extern "C" {

// Writes the handle to out only on success. The caller then owns it until
// VLBase_CloseNamedPipeServer.
VLBASE_API int VLBase_OpenNamedPipeServer(const char* name, VLNamedPipeServer* out) {
    if (!name || !out) return VL_INVALID_ARG;
    return guardedExport([&] {
        auto server = vl::base::NamedPipeServer::open(name);
        if (!server) return VL_FAILURE;
        *out = new VLNamedPipeServerRecord{std::move(server)};
        return VL_OK;
    });
}

VLBASE_API int VLBase_NamedPipeServerRead(VLNamedPipeServer server, void* buffer, uint32_t size,
                                          uint32_t* read) {
    // An empty transfer is refused here, so the server end never sees a null buffer or size 0 from
    // these exports.
    if (!server || !buffer || size == 0) return VL_INVALID_ARG;
    return guardedExport([&] { return server->server->read(buffer, size, read); });
}

VLBASE_API int VLBase_NamedPipeServerWrite(VLNamedPipeServer server, const void* buffer, uint32_t size,
                                           uint32_t* written) {
    if (!server || !buffer || size == 0) return VL_INVALID_ARG;
    return guardedExport([&] { return server->server->write(buffer, size, written); });
}

// Stopping leaves the record allocated, so the handle still has to be closed afterwards.
VLBASE_API int VLBase_NamedPipeServerStop(VLNamedPipeServer server) {
    if (!server) return VL_INVALID_ARG;
    server->server->stop();
    return VL_OK;
}

// Nothing counts the users of a handle: every other call on it must have returned before this one,
// and none may follow.
VLBASE_API int VLBase_CloseNamedPipeServer(VLNamedPipeServer server) {
    if (!server) return VL_INVALID_ARG;
    delete server;
    return VL_OK;
}

VLBASE_API int VLBase_OpenNamedPipeClient(const char* name, VLNamedPipeClient* out) {
    if (!name || !out) return VL_INVALID_ARG;
    return guardedExport([&] {
        auto client = vl::base::NamedPipeClient::open(name);
        // A null end means the open failed. No record is made and out keeps its old value.
        if (!client) return VL_FAILURE;
        *out = new VLNamedPipeClientRecord{std::move(client)};
        return VL_OK;
    });
}

VLBASE_API int VLBase_NamedPipeClientRead(VLNamedPipeClient client, void* buffer, uint32_t size,
                                          uint32_t* read) {
    // Unlike the server exports, this one checks only the handle and passes a null buffer or size
    // 0 on to the client end.
    if (!client) return VL_INVALID_ARG;
    return guardedExport([&] { return client->client->read(buffer, size, read); });
}

VLBASE_API int VLBase_NamedPipeClientWrite(VLNamedPipeClient client, const void* buffer, uint32_t size,
                                           uint32_t* written) {
    if (!client) return VL_INVALID_ARG;
    return guardedExport([&] { return client->client->write(buffer, size, written); });
}

VLBASE_API int VLBase_NamedPipeClientStop(VLNamedPipeClient client) {
    if (!client) return VL_INVALID_ARG;
    client->client->stop();
    return VL_OK;
}

// The same rule as for the server holds: no call may be running on the handle, and closing it
// twice would delete it twice.
VLBASE_API int VLBase_CloseNamedPipeClient(VLNamedPipeClient client) {
    if (!client) return VL_INVALID_ARG;
    delete client;
    return VL_OK;
}

} // extern "C"
