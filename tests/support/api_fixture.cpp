#include "support/api_fixture.h"

#include "core/classifier.h"
#include "core/data_manager.h"
#include "core/tracker.h"
#include "platform/fake/fake_platform.h"
#include "utils/config_manager.h"
#include "api/local_api_server.h"

ApiFixture::ApiFixture()
{
    config = std::make_unique<ConfigManager>();
    config->set_api_token(QString::fromLatin1(kToken));
    data_manager = std::make_unique<DataManager>();
    classifier = std::make_unique<MLCategoryClassifier>();
    platform = std::make_shared<platform::FakePlatform>();
    tracker = std::make_unique<Tempovia>(*classifier, *data_manager, platform);
    tracker->set_config(config.get());
    port = free_loopback_port();
    server = std::make_unique<LocalAPIServer>(tracker.get(), data_manager.get(), config.get(), port);
}

ApiFixture::~ApiFixture()
{
    server.reset();
    tracker.reset();
}

bool ApiFixture::start()
{
    return server->start();
}

void ApiFixture::show_window(const std::string &app, const std::string &title, std::uint32_t pid)
{
    platform::FakePlatform::Window w;
    w.handle = pid;
    w.pid = pid;
    w.app_name = app;
    w.title = title;
    w.app_path = "C:\\Program Files\\" + app;
    platform->set_foreground(w);
    tracker->check_window_change();
}

HttpAnswer ApiFixture::get(const std::string &target, const std::optional<std::string> &token)
{
    return http_exchange(port, http_request("GET", target, token));
}

HttpAnswer ApiFixture::post(const std::string &target, const std::optional<std::string> &body,
                            const std::optional<std::string> &token)
{
    return http_exchange(port, http_request("POST", target, token, body));
}
