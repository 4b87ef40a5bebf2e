#include "api/local_api_server.h"

#include "platform/ascii_text.h"
#include "utils/config_manager.h"
#include "api/api_request.h"
#include "api/api_response.h"
#include "api/api_token.h"
#include "api/request_handler.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <spdlog/spdlog.h>

#include <chrono>
#include <exception>
#include <optional>
#include <mutex>
#include <unordered_map>
#include <vector>

#if defined(__linux__)
#include <pthread.h>
#endif

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

const std::string kServerName = std::string("Tempovia-LocalAPI/") + local_api::APP_VERSION;

// How long an answer still being written when the server stops may take.
constexpr auto kStopGrace = std::chrono::milliseconds(500);
// How long to wait before accepting again when accepting failed (out of descriptors).
constexpr auto kAcceptRetry = std::chrono::milliseconds(50);
constexpr std::size_t kReadChunk = 8192;

void name_thread(std::thread &thread, const char *name)
{
#if defined(__linux__)
    pthread_setname_np(thread.native_handle(), name);
#else
    (void)thread;
    (void)name;
#endif
}

// Where the header block ends: just after its empty line, whether lines end
// in CRLF or in a bare LF. Searches from `from`; npos while incomplete.
std::size_t header_end(const std::string &bytes, std::size_t from)
{
    for (std::size_t i = bytes.find('\n', from); i != std::string::npos; i = bytes.find('\n', i + 1)) {
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
            return i + 2;
        if (i + 2 < bytes.size() && bytes[i + 1] == '\r' && bytes[i + 2] == '\n')
            return i + 3;
    }
    return std::string::npos;
}

// The header block with every bare LF made a CRLF.
std::string with_crlf(const std::string &block)
{
    std::string out;
    out.reserve(block.size() + 16);
    for (std::size_t i = 0; i < block.size(); ++i) {
        if (block[i] == '\n' && (i == 0 || block[i - 1] != '\r'))
            out += '\r';
        out += block[i];
    }
    return out;
}

// "Name: value" lines of a header block; values lose their leading blanks only.
std::vector<std::pair<std::string, std::string>> raw_headers(const std::string &block)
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
local_api::ApiResponse error_answer(const boost::system::error_code &ec)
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

// The peer went quiet, went away, or the server is stopping: nothing to answer.
bool nothing_to_answer(const boost::system::error_code &ec)
{
    return ec == beast::error::timeout || ec == http::error::end_of_stream || ec == asio::error::eof
           || ec == asio::error::connection_reset || ec == asio::error::operation_aborted
           || ec == asio::error::bad_descriptor;
}

} // namespace

// One start's listening socket, its connections and its threads.
//
// The serving threads ("LocalAPIServer") run every socket operation of every
// connection, each connection in order on its own strand, and answer what
// needs nothing but memory (/health, /status, OPTIONS and the refusals) at
// once. Routes that may wait on storage or on the engine's hand-over to
// storage run on the worker threads ("LocalAPIWorker"); their answer is
// written on the connection's strand. So a slow client costs only its own
// connection, and a slow route only its own worker.
struct LocalAPIServer::Server
{
    class Connection;

    asio::io_context ioc{kServingThreads};
    // The acceptor and each connection run their handlers in order on a
    // strand of their own.
    tcp::acceptor acceptor{asio::make_strand(ioc)};
    asio::steady_timer accept_retry{acceptor.get_executor()};
    asio::io_context work{kWorkerThreads};
    asio::executor_work_guard<asio::io_context::executor_type> work_guard{work.get_executor()};
    std::vector<std::thread> serving;
    std::vector<std::thread> workers;
    local_api::HandlerBindings bindings;
    std::atomic<bool> stopping{false};
    std::mutex connections_mutex;
    std::unordered_map<Connection *, std::weak_ptr<Connection>> connections;

    void accept();
    void begin_stop(); // on the acceptor's strand

    void run(asio::io_context &context)
    {
        for (;;) {
            try {
                context.run();
                return;
            } catch (...) {
                // A failing handler never ends serving.
            }
        }
    }
};

class LocalAPIServer::Server::Connection : public std::enable_shared_from_this<Connection>
{
public:
    Connection(Server &server, tcp::socket socket) : server_(server), stream_(std::move(socket))
    {
        parser_.header_limit(static_cast<std::uint32_t>(2 * kHeaderLimit)); // the wire's bound is checked first
        parser_.body_limit(static_cast<std::uint64_t>(kBodyLimit));
    }
    ~Connection()
    {
        std::lock_guard lock(server_.connections_mutex);
        server_.connections.erase(this);
    }

    asio::any_io_executor executor() { return stream_.get_executor(); }

    // Before any other handler of the connection can run.
    void start()
    {
        // The whole request must arrive within the read time-out.
        stream_.expires_after(std::chrono::milliseconds(kReadTimeoutMs));
        read_head();
    }

    // The server stops: a client still sending is dropped, an answer being
    // written gets a short grace, a route in progress finishes and answers.
    // On the connection's strand.
    void on_stop()
    {
        if (phase_ == Phase::reading)
            close();
        else if (phase_ == Phase::writing)
            stream_.expires_after(kStopGrace);
    }

private:
    enum class Phase { reading, working, writing, closed };

    void read_head()
    {
        const std::size_t old = head_.size();
        head_.resize(old + kReadChunk);
        stream_.async_read_some(asio::buffer(head_.data() + old, kReadChunk),
                                [self = shared_from_this(), old](const boost::system::error_code &ec, std::size_t n) {
                                    self->head_.resize(old + n);
                                    self->on_head_bytes(ec);
                                });
    }

    void on_head_bytes(const boost::system::error_code &ec)
    {
        if (phase_ == Phase::closed)
            return;
        if (ec) {
            if (ec == asio::error::eof && !head_.empty())
                answer(error_answer(http::error::partial_message));
            else
                close();
            return;
        }
        const std::size_t end = header_end(head_, scanned_);
        if (end == std::string::npos || end > kHeaderLimit) {
            if (head_.size() > kHeaderLimit || end != std::string::npos) {
                answer(error_answer(http::error::header_limit));
                return;
            }
            scanned_ = head_.size() >= 2 ? head_.size() - 2 : 0;
            read_head();
            return;
        }
        parse_head(end);
    }

    void parse_head(std::size_t end)
    {
        // Header values keep their trailing blanks (the token must match
        // exactly), so the headers are taken from the block as sent.
        head_block_ = with_crlf(head_.substr(0, end));
        head_method_ = head_block_.rfind("HEAD ", 0) == 0;
        buffer_.commit(asio::buffer_copy(buffer_.prepare(head_block_.size()), asio::buffer(head_block_)));
        boost::system::error_code ec;
        buffer_.consume(parser_.put(buffer_.data(), ec));
        if (!ec && !parser_.is_header_done())
            ec = http::error::partial_message;
        if (ec) {
            answer(error_answer(ec));
            return;
        }
        // What came after the header block is the start of the body.
        const std::string rest = head_.substr(end);
        head_.clear();
        head_.shrink_to_fit();
        buffer_.commit(asio::buffer_copy(buffer_.prepare(rest.size()), asio::buffer(rest)));
        if (parser_.is_done()) {
            on_request();
            return;
        }
        const auto &msg = parser_.get();
        if (msg.version() == 11 && buffer_.size() == 0
            && ascii::iequals(std::string(msg[http::field::expect]), "100-continue")) {
            // The client waits for a go-ahead before it sends the body.
            static const std::string go_ahead = "HTTP/1.1 100 Continue\r\n\r\n";
            asio::async_write(stream_, asio::buffer(go_ahead),
                              [self = shared_from_this()](const boost::system::error_code &e, std::size_t) {
                                  if (e || self->phase_ == Phase::closed)
                                      self->close();
                                  else
                                      self->read_body();
                              });
            return;
        }
        read_body();
    }

    void read_body()
    {
        http::async_read(stream_, buffer_, parser_,
                         [self = shared_from_this()](const boost::system::error_code &ec, std::size_t) {
                             if (self->phase_ == Phase::closed)
                                 return;
                             if (ec) {
                                 if (nothing_to_answer(ec))
                                     self->close();
                                 else
                                     self->answer(error_answer(ec));
                                 return;
                             }
                             self->on_request();
                         });
    }

    void on_request()
    {
        const auto &msg = parser_.get();
        request_.method = std::string(msg.method_string());
        request_.target = std::string(msg.target());
        request_.headers = raw_headers(head_block_);
        request_.body = msg.body();
        if (!local_api::RequestHandler::may_wait(request_)) {
            answer(local_api::RequestHandler(server_.bindings, request_).handle());
            return;
        }
        phase_ = Phase::working;
        stream_.expires_never();
        // The serving threads keep running until this route has answered.
        asio::post(server_.work, [self = shared_from_this(), keep = asio::make_work_guard(server_.ioc)]() mutable {
            std::optional<local_api::ApiResponse> response;
            // Routes not yet begun when the server stops are dropped.
            if (!self->server_.stopping.load()) {
                try {
                    response = local_api::RequestHandler(self->server_.bindings, self->request_).handle();
                } catch (...) {
                }
            }
            const asio::any_io_executor strand = self->executor();
            asio::post(strand, [self = std::move(self), response = std::move(response)]() mutable {
                if (response)
                    self->answer(std::move(*response));
                else
                    self->close();
            });
        });
    }

    void answer(local_api::ApiResponse response)
    {
        if (phase_ == Phase::closed)
            return;
        if (head_method_)
            response.drop_body();
        phase_ = Phase::writing;
        wire_ = response.wire(kServerName, local_api::http_date_now());
        if (server_.stopping.load())
            stream_.expires_after(kStopGrace);
        else
            stream_.expires_after(std::chrono::milliseconds(kReadTimeoutMs));
        asio::async_write(stream_, asio::buffer(wire_),
                          [self = shared_from_this()](const boost::system::error_code &, std::size_t) { self->close(); });
    }

    void close()
    {
        if (phase_ == Phase::closed)
            return;
        phase_ = Phase::closed;
        boost::system::error_code ignored;
        stream_.socket().close(ignored);
    }

    Server &server_;
    beast::tcp_stream stream_;
    Phase phase_ = Phase::reading;
    std::string head_;          // bytes read until the header block is whole
    std::size_t scanned_ = 0;   // where the search for its end goes on
    std::string head_block_;    // the header block, lines ending in CRLF
    bool head_method_ = false;  // a HEAD request: the answer has no body
    beast::flat_buffer buffer_; // what the parser has not consumed yet
    http::request_parser<http::string_body> parser_;
    local_api::ApiRequest request_;
    std::string wire_;
};

void LocalAPIServer::Server::accept()
{
    acceptor.async_accept(asio::make_strand(ioc), [this](const boost::system::error_code &ec, tcp::socket socket) {
        if (stopping.load() || !acceptor.is_open())
            return;
        if (ec) {
            // Out of descriptors and the like: wait a moment, then go on.
            accept_retry.expires_after(kAcceptRetry);
            accept_retry.async_wait([this](const boost::system::error_code &e) {
                if (!e)
                    accept();
            });
            return;
        }
        auto connection = std::make_shared<Connection>(*this, std::move(socket));
        {
            std::lock_guard lock(connections_mutex);
            connections.emplace(connection.get(), connection);
        }
        // Nothing else runs on the new connection until its first read is
        // under way, and a stop (on this strand too) can only come after.
        connection->start();
        accept();
    });
}

void LocalAPIServer::Server::begin_stop()
{
    boost::system::error_code ignored;
    acceptor.close(ignored);
    accept_retry.cancel();
    std::vector<std::shared_ptr<Connection>> open;
    {
        std::lock_guard lock(connections_mutex);
        for (const auto &[raw, weak] : connections)
            if (auto c = weak.lock())
                open.push_back(std::move(c));
    }
    for (auto &c : open)
        asio::post(c->executor(), [c] { c->on_stop(); });
}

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
    for (int i = 0; i < kWorkerThreads; ++i) {
        raw->workers.emplace_back([raw] { raw->run(raw->work); });
        name_thread(raw->workers.back(), "LocalAPIWorker");
    }
    asio::dispatch(raw->acceptor.get_executor(), [raw] { raw->accept(); });
    for (int i = 1; i < kServingThreads; ++i) {
        raw->serving.emplace_back([raw] { raw->run(raw->ioc); });
        name_thread(raw->serving.back(), "LocalAPIServer");
    }
    _server = std::move(server);
    auto alive = std::make_shared<std::atomic<bool>>(true);
    _thread_alive = alive;
    _thread = std::make_unique<std::thread>([raw, alive] {
        raw->run(raw->ioc);
        alive->store(false);
    });
    name_thread(*_thread, "LocalAPIServer");
    spdlog::info("🌐 LocalAPI запущен: http://127.0.0.1:{}", port);
    return true;
}

void LocalAPIServer::stop()
{
    if (!_server)
        return;
    Server *raw = _server.get();
    raw->stopping.store(true);
    asio::post(raw->acceptor.get_executor(), [raw] { raw->begin_stop(); });
    // The serving loop ends once the routes in progress have answered.
    if (_thread && _thread->joinable())
        _thread->join();
    for (std::thread &thread : raw->serving)
        if (thread.joinable())
            thread.join();
    raw->work_guard.reset();
    for (std::thread &worker : raw->workers)
        if (worker.joinable())
            worker.join();
    _server.reset();
    spdlog::info("LocalAPI остановлен");
}

bool LocalAPIServer::is_running() const
{
    return _server && _thread && _thread_alive && _thread_alive->load();
}

QString LocalAPIServer::base_url() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(port);
}
