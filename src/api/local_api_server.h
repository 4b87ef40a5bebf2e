#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <thread>

class ConfigManager;
class DataManager;
class Tempovia;

// The local REST API: an HTTP server on 127.0.0.1 that serves the routes of
// RequestHandler, one request per connection (HTTP/1.0, no keep-alive).
//
// Connections are served side by side: two serving threads
// ("LocalAPIServer") read and write every connection and answer what needs
// only memory (/health, /status, OPTIONS, refusals) at once; the routes that
// read storage or steer the engine run on a few worker threads
// ("LocalAPIWorker"). A slow or stalled client costs only its own
// connection, a slow route only its own worker.
//
// The main window makes a new object for every start and calls start(),
// stop(), is_running() and base_url on the GUI thread. The token is read from
// the setting `api_token` when the object is made; when that is empty a new
// one is made and stored there. The token is never written to the log.
//
// A request must arrive whole within 5 s of the connection; its header block
// and its body may each be at most 64 KiB. Lines may end in CRLF or a bare
// LF; "Expect: 100-continue" gets its "100 Continue". stop() returns
// promptly: a client that is still sending is dropped, a route in progress
// finishes and is answered, an answer being written gets a short grace.
class LocalAPIServer
{
public:
    static constexpr int DEFAULT_PORT = 7171;
    static constexpr int kReadTimeoutMs = 5000;
    static constexpr std::size_t kHeaderLimit = 64 * 1024;
    static constexpr std::size_t kBodyLimit = 64 * 1024;
    static constexpr int kServingThreads = 2;
    static constexpr int kWorkerThreads = 4;

    LocalAPIServer(Tempovia *tracker, DataManager *data_manager, ConfigManager *config, int port = DEFAULT_PORT);
    ~LocalAPIServer(); // stops serving
    LocalAPIServer(const LocalAPIServer &) = delete;
    LocalAPIServer &operator=(const LocalAPIServer &) = delete;

    Tempovia *const tracker;
    DataManager *const data_manager;
    ConfigManager *const config;
    // The port given; after a start on port 0, the port the system chose.
    int port;

    // True when the server listens and its thread runs; false (with an ERROR
    // line) when the listening socket cannot be opened.
    bool start();
    // Ends serving and frees the port; nothing when not serving.
    void stop();
    bool is_running() const;

    QString token() const { return _token; }
    // "http://127.0.0.1:<port>"
    QString base_url() const;

private:
    QString _get_or_create_token();

    struct Server;
    std::unique_ptr<Server> _server;
    std::unique_ptr<std::thread> _thread;
    std::shared_ptr<std::atomic<bool>> _thread_alive;
    QString _token;
};
