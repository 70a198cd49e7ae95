// The bare cpp-httplib server: the score script's two answers with the service's own bytes and
// content type (the table body read from a file, and the acceptance reply), nothing else: no
// database, no checks, no limits. One worker per kept-alive client: the library's default pool
// (the core count) would leave most of 50 clients queued behind idle connections.
// Usage: velmor-bench-bare-scored PORT TABLE_BODY_FILE
#include "persist/ScoreProtocol.h"

#include <httplib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    std::stringstream table;
    table << std::ifstream(argv[2], std::ios::binary).rdbuf();
    const std::string tableBody = table.str();
    const std::string accepted = std::string(vc::scoreAcceptedReply) + "\n";

    httplib::Server http;
    http.new_task_queue = [] { return new httplib::ThreadPool(64); };
    http.set_tcp_nodelay(true); // otherwise Nagle holds each reply's body behind its headers
    http.Get(std::string(vc::scoreScriptPath), [&](const httplib::Request& request, httplib::Response& response) {
        if (request.get_param_value("modo") == "escritura")
            response.set_content(accepted, "text/plain; charset=utf-8");
        else
            response.set_content(tableBody, "text/plain; charset=utf-8");
    });
    return http.listen("127.0.0.1", std::atoi(argv[1])) ? 0 : 1;
}
