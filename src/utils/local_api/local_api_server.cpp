#include "utils/local_api/local_api_server.h"

#include "utils/config_manager.h"
#include "utils/local_api/api_request.h"
#include "utils/local_api/api_response.h"
#include "utils/local_api/api_token.h"
#include "utils/local_api/request_handler.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <spdlog/spdlog.h>

#include <chrono>
#include <exception>

#if defined(__linux__)
#include <pthread.h>
#endif

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

const std::string kServerName = std::string("Tempovia-LocalAPI/") + local_api::APP_VERSION;

void name_thread(std::thread &thread)
{
#if defined(__linux__)
    pthread_setname_np(thread.native_handle(), "LocalAPIServer");
#else
    (void)thread;
#endif
}

} // namespace

// One start's listening socket and serving loop. The loop runs on the server
// thread and is written as a plain sequence (accept, read, answer, close);
// each step is an asynchronous operation that the thread runs to its end, so
// the read can time out and stop() can break off a wait.
struct LocalAPIServer::Server
{
    asio::io_context ioc{1};
    tcp::acceptor acceptor{ioc};
    local_api::HandlerBindings bindings;
    std::atomic<bool> stopping{false};
    beast::tcp_stream *reading = nullptr; // the connection while its request is read

    // Runs the thread's handlers until `done` is set.
    void run_until(const bool &done)
    {
        ioc.restart();
        while (!done && !ioc.stopped())
            ioc.run_one();
    }

    // Posted by stop(): runs on the server thread.
    void break_off()
    {
        boost::system::error_code ignored;
        acceptor.close(ignored);
        if (reading)
            reading->socket().close(ignored);
    }

    void serve()
    {
        while (!stopping.load()) {
            tcp::socket socket(ioc);
            boost::system::error_code ec;
            bool done = false;
            acceptor.async_accept(socket, [&](const boost::system::error_code &e) {
                ec = e;
                done = true;
            });
            run_until(done);
            if (stopping.load() || !acceptor.is_open())
                break;
            if (ec) {
                // Out of descriptors and the like: wait a moment, then go on.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            try {
                serve_connection(std::move(socket));
            } catch (const std::exception &) {
                // A connection never ends the loop.
            }
            // Handlers of the finished connection (its timer) run now.
            ioc.restart();
            ioc.poll();
        }
    }

    void serve_connection(tcp::socket socket)
    {
        beast::tcp_stream stream(std::move(socket));
        beast::flat_buffer buffer;
        http::request_parser<http::string_body> parser;
        parser.header_limit(static_cast<std::uint32_t>(kHeaderLimit));
        parser.body_limit(static_cast<std::uint64_t>(kBodyLimit));

        boost::system::error_code ec;
        bool done = false;
        // The whole request must arrive within the read time-out.
        stream.expires_after(std::chrono::milliseconds(kReadTimeoutMs));
        reading = &stream;
        // The header block is read first and kept as sent: header values
        // keep their trailing blanks (the token must match exactly).
        std::string head;
        std::size_t head_size = 0;
        asio::async_read_until(stream, asio::dynamic_buffer(head, kHeaderLimit), "\r\n\r\n",
                               [&](const boost::system::error_code &e, std::size_t n) {
                                   ec = e;
                                   head_size = n;
                                   done = true;
                               });
        run_until(done);
        if (!ec && !stopping.load()) {
            buffer.commit(asio::buffer_copy(buffer.prepare(head.size()), asio::buffer(head)));
            done = false;
            http::async_read(stream, buffer, parser, [&](const boost::system::error_code &e, std::size_t) {
                ec = e;
                done = true;
            });
            run_until(done);
        } else if (ec == asio::error::not_found) {
            ec = http::error::header_limit;
        }
        reading = nullptr;
        if (stopping.load())
            return;

        local_api::ApiResponse response;
        if (ec) {
            if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == asio::error::eof
                || ec == asio::error::connection_reset || ec == asio::error::operation_aborted)
                return; // the peer went quiet or away: nothing to answer
            response = error_answer(ec);
        } else {
            local_api::ApiRequest request;
            const auto &msg = parser.get();
            request.method = std::string(msg.method_string());
            request.target = std::string(msg.target());
            request.headers = raw_headers(head.substr(0, head_size));
            request.body = msg.body();
            local_api::RequestHandler handler(bindings, request);
            response = handler.handle();
        }

        const std::string wire = response.wire(kServerName, local_api::http_date_now());
        done = false;
        stream.expires_after(std::chrono::milliseconds(kReadTimeoutMs));
        asio::async_write(stream, asio::buffer(wire), [&](const boost::system::error_code &e, std::size_t) {
            ec = e;
            done = true;
        });
        run_until(done);
        boost::system::error_code ignored;
        stream.socket().close(ignored);
    }

    // "Name: value" lines of a header block; values lose their leading blanks only.
    static std::vector<std::pair<std::string, std::string>> raw_headers(const std::string &block)
    {
        std::vector<std::pair<std::string, std::string>> out;
        std::size_t pos = block.find("\r\n"); // after the request line
        while (pos != std::string::npos && pos + 2 < block.size()) {
            const std::size_t start = pos + 2;
            const std::size_t end = block.find("\r\n", start);
            const std::string line = block.substr(start, end == std::string::npos ? std::string::npos : end - start);
            pos = end;
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos || colon == 0)
                continue;
            std::size_t v = colon + 1;
            while (v < line.size() && (line[v] == ' ' || line[v] == '\t'))
                ++v;
            out.emplace_back(line.substr(0, colon), line.substr(v));
        }
        return out;
    }

    // The HTTP layer's own answers to requests it cannot read.
    static local_api::ApiResponse error_answer(const boost::system::error_code &ec)
    {
        int status = 400;
        std::string message = "Malformed request";
        if (ec == http::error::header_limit) {
            status = 431;
            message = "Request header too large";
        } else if (ec == http::error::body_limit) {
            status = 413;
            message = "Request body too large";
        } else if (ec == http::error::bad_content_length) {
            message = "Invalid Content-Length";
        } else if (ec == http::error::bad_version) {
            status = 505;
            message = "HTTP version not supported";
        } else if (ec == http::error::partial_message) {
            message = "Incomplete request";
        }
        nlohmann::ordered_json body = nlohmann::ordered_json::object();
        body["error"] = message;
        return local_api::ApiResponse::json(status, body, false);
    }
};

LocalAPIServer::LocalAPIServer(Tempovia *tracker_, DataManager *data_manager_, ConfigManager *config_, int port_)
    : tracker(tracker_), data_manager(data_manager_), config(config_), port(port_)
{
    _token = _get_or_create_token();
}

LocalAPIServer::~LocalAPIServer()
{
    stop();
    if (_thread && _thread->joinable())
        _thread->join();
}

QString LocalAPIServer::_get_or_create_token()
{
    if (config) {
        const QString stored = config->api_token();
        if (!stored.isEmpty())
            return stored;
    }
    const QString token = local_api::make_api_token();
    if (config) {
        try {
            config->set_api_token(token);
        } catch (...) {
            // The settings log their own failures; the token serves all the same.
        }
    }
    return token;
}

bool LocalAPIServer::start()
{
    auto server = std::make_unique<Server>();
    server->bindings.tracker = tracker;
    server->bindings.data_manager = data_manager;
    server->bindings.config = config;
    server->bindings.api_token = _token.toStdString();

    try {
        if (port < 0 || port > 65535)
            throw boost::system::system_error(asio::error::invalid_argument, "port out of range");
        const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port));
        server->acceptor.open(endpoint.protocol());
        server->acceptor.set_option(asio::socket_base::reuse_address(true));
        server->acceptor.bind(endpoint);
        server->acceptor.listen(asio::socket_base::max_listen_connections);
        if (port == 0)
            port = server->acceptor.local_endpoint().port();
    } catch (const boost::system::system_error &e) {
        spdlog::error("LocalAPI: не удалось запустить на порту {}: {}", port, e.code().message());
        return false;
    }

    // The previous start's thread has ended with its loop.
    if (_thread && _thread->joinable())
        _thread->join();

    Server *raw = server.get();
    _server = std::move(server);
    auto alive = std::make_shared<std::atomic<bool>>(true);
    thread_alive_ = alive;
    _thread = std::make_unique<std::thread>([raw, alive] {
        try {
            raw->serve();
        } catch (...) {
        }
        alive->store(false);
    });
    name_thread(*_thread);
    spdlog::info("🌐 LocalAPI запущен: http://127.0.0.1:{}", port);
    return true;
}

void LocalAPIServer::stop()
{
    if (!_server)
        return;
    Server *raw = _server.get();
    raw->stopping.store(true);
    asio::post(raw->ioc, [raw] { raw->break_off(); });
    if (_thread && _thread->joinable())
        _thread->join();
    _server.reset();
    spdlog::info("LocalAPI остановлен");
}

bool LocalAPIServer::is_running() const
{
    return _server && _thread && thread_alive_ && thread_alive_->load();
}

QString LocalAPIServer::base_url() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(port);
}
