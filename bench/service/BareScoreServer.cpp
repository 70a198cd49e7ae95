// The anchor of the service benchmark: cpp-httplib alone, answering the game's script path with
// fixed replies of the same bytes the service gives (the table read from TABLE_FILE, the
// acceptance text), one request per connection as the service does.
//
//   bare_score_server PORT TABLE_FILE
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PORT TABLE_FILE\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    std::ostringstream table;
    table << in.rdbuf();
    const std::string body = table.str();
    httplib::Server server;
    server.set_keep_alive_max_count(1);
    server.Get("/files/corvane_online_score.php", [&](const httplib::Request& request, httplib::Response& response) {
        if (request.get_param_value("modo") == "escritura")
            response.set_content("Puntuacion guardada correctamente\n", "text/plain; charset=utf-8");
        else
            response.set_content(body, "text/plain; charset=utf-8");
    });
    std::printf("bare listening on 127.0.0.1:%s\n", argv[1]);
    std::fflush(stdout);
    return server.listen("127.0.0.1", std::atoi(argv[1])) ? 0 : 1;
}
