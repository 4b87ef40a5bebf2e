#pragma once

#include "support/http_client.h"
#include "support/temp_appdata.h"

#include <memory>
#include <optional>
#include <string>

class ConfigManager;
class DataManager;
class LocalAPIServer;
class MLCategoryClassifier;
class Tempovia;
namespace platform {
class FakePlatform;
}

// The program's own objects for the local API tests, in a temporary data
// folder: settings, a real database, the classifier with its default rules,
// the real engine on the fake platform backend, and a server on a free port
// whose token is "test-token".
struct ApiFixture
{
    static constexpr const char *kToken = "test-token";

    ApiFixture();
    ~ApiFixture();

    // Starts the server (QVERIFY in the caller: answers whether it started).
    bool start();

    // Shows a window in front and lets the engine take it as its session.
    void show_window(const std::string &app, const std::string &title, std::uint32_t pid = 4242);

    HttpAnswer get(const std::string &target, const std::optional<std::string> &token = std::string(kToken));
    HttpAnswer post(const std::string &target, const std::optional<std::string> &body = std::nullopt,
                    const std::optional<std::string> &token = std::string(kToken));

    TempAppData appdata;
    std::unique_ptr<ConfigManager> config;
    std::unique_ptr<DataManager> data_manager;
    std::unique_ptr<MLCategoryClassifier> classifier;
    std::shared_ptr<platform::FakePlatform> platform;
    std::unique_ptr<Tempovia> tracker;
    std::unique_ptr<LocalAPIServer> server;
    int port = 0;
};
