/*
 * Keeps one running copy per socket name. Start first connects as a client, and if a server
 * answers it writes the encoded parameters and returns false; otherwise it becomes the server.
 * Each accepted connection is read until the sender disconnects, then decoded and emitted as
 * OtherInstance. The count-then-lines encoding and its size limits live in the anonymous
 * namespace.
 */
#include "shell/UniqueInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <memory>

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr qsizetype kMaxMessageBytes = 1 << 20;
constexpr int kMaxParameters = 1000;

// Example: parameters "a" and "b\nc" become "2\na\nb c\n".
QByteArray EncodeParameters(const QStringList& parameters) {
    QByteArray message = QByteArray::number(parameters.size()) + '\n';
    for (QString parameter : parameters) {
        parameter.replace(QLatin1Char('\n'), QLatin1Char(' '));
        parameter.replace(QLatin1Char('\r'), QLatin1Char(' '));
        message += parameter.toUtf8() + '\n';
    }
    return message;
}

// That message splits into "2", "a", "b c" and a final empty piece. A count that is not a number,
// is negative or above 1000, or exceeds the lines that follow rejects the message. Extra lines are
// ignored.
bool DecodeParameters(const QByteArray& message, QStringList& parameters) {
    QList<QByteArray> lines = message.split('\n');
    if (lines.isEmpty()) return false;
    bool ok = false;
    const int count = lines.front().toInt(&ok);
    if (!ok || count < 0 || count > kMaxParameters || lines.size() < count + 1) return false;
    parameters.clear();
    for (int index = 1; index <= count; ++index) parameters << QString::fromUtf8(lines[index]);
    return true;
}

}  // namespace

// USER is tried first, then USERNAME; with neither set the name ends at the prefix.
QString TUniqueInstance::DefaultServerName() {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) user = qEnvironmentVariable("USERNAME");
    return QStringLiteral("Mervane-UniqueInstance-") + user;
}

TUniqueInstance::TUniqueInstance(QString serverName, QObject* parent)
    : QObject(parent), serverName_(serverName.isEmpty() ? DefaultServerName() : serverName) {}

TUniqueInstance::~TUniqueInstance() {
    if (server_ != nullptr) server_->close();
}

bool TUniqueInstance::Start(const QStringList& parameters) {
    {
        // The probe sits in its own block, so it is closed before this copy starts listening.
        QLocalSocket probe;
        probe.connectToServer(serverName_);
        if (probe.waitForConnected(kConnectTimeoutMs)) {
            probe.write(EncodeParameters(parameters));
            probe.waitForBytesWritten(kConnectTimeoutMs);
            probe.disconnectFromServer();
            return false;
        }
    }
    server_ = new QLocalServer(this);
    // UserAccessOption restricts the socket to the same user.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(serverName_)) {
        // A socket file left by a copy that did not end cleanly.
        QLocalServer::removeServer(serverName_);
        server_->listen(serverName_);
    }
    connect(server_, &QLocalServer::newConnection, this, &TUniqueInstance::OnNewConnection);
    return true;
}

void TUniqueInstance::OnNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        QPointer<QLocalSocket> guarded(socket);
        // The message is small; collect it until the sender hangs up.
        auto buffer = std::make_shared<QByteArray>();
        // Shared by both handlers, so finish runs at most once per connection, whether reached
        // from disconnected or from the check below.
        auto finished = std::make_shared<bool>(false);
        auto finish = [this, guarded, buffer, finished]() {
            if (*finished) return;
            *finished = true;
            if (guarded) {
                *buffer += guarded->readAll();
                guarded->deleteLater();
            }
            QStringList parameters;
            if (DecodeParameters(*buffer, parameters)) {
                emit OtherInstance(static_cast<int>(parameters.size()), parameters);
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, [guarded, buffer]() {
            if (!guarded) return;
            *buffer += guarded->readAll();
            // Aborting past 1 MiB ends the connection, and finish then decodes whatever arrived.
            if (buffer->size() > kMaxMessageBytes) guarded->abort();
        });
        connect(socket, &QLocalSocket::disconnected, this, finish);
        // A sender that already hung up emits no further disconnected, so its data is collected
        // and decoded right away.
        if (socket->state() == QLocalSocket::UnconnectedState) finish();
    }
}
