// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/localhttpserver.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly::test {

// A stand-in for the maker's web server on 127.0.0.1: it serves "forum/symboldatabase.txt" and the
// version check "updates.asp" with the texts it is given and remembers what was asked. Every answer
// goes out at once, except the update answers the test holds back to play a silent server.
class FakeMakerServer final : public LocalHttpServer {
public:
    FakeMakerServer();
    ~FakeMakerServer() override;

    void SetSymbolDatabase(std::string body, int status = 200);
    // The answer to "updates.asp".
    void SetUpdateAnswer(std::string body);
    // The next `count` update requests get no answer until ReleaseHeldAnswers() or Stop(); the
    // client's own time-out decides when it gives up.
    void HoldUpdateAnswers(int count);
    void ReleaseHeldAnswers();
    // How many held requests have been let go and answered.
    int AnsweredHeldRequests() const;

    // The request targets (path and query) received, oldest first.
    std::vector<std::string> Requests() const;
    // The User-Agent of every request, oldest first.
    std::vector<std::string> UserAgents() const;
    std::string LastUserAgent() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The text of a downloadable symbol database: a first line, the count line "Lines=N" and N lines.
std::string SymbolDatabaseText(int lines);

} // namespace tessaly::test
