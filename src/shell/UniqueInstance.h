#pragma once
// TUniqueInstance: refuses a second start of the program.
//
// The first copy listens on a local socket named after the program and the
// user. A second copy that finds the socket sends its command-line
// parameters there and must end at once; the first copy receives them and
// emits OtherInstance. A socket left behind by a crashed copy is removed and
// taken over.
//
// Wire format, one message per connection: the parameter count, then each
// parameter, each on its own line, UTF-8 (line breaks inside parameters are
// sent as spaces). Malformed messages are ignored.

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

class TUniqueInstance : public QObject {
    Q_OBJECT

  public:
    // serverName: the socket's name; empty uses the program's default name.
    explicit TUniqueInstance(QString serverName = QString(), QObject* parent = nullptr);
    ~TUniqueInstance() override;

    // True when this is the only copy (it now listens); false when another
    // copy runs and has been handed the parameters: the caller ends then.
    bool Start(const QStringList& parameters);
    const QString& ServerName() const { return serverName_; }

    static QString DefaultServerName();

  signals:
    void OtherInstance(int parameterCount, const QStringList& parameters);

  private:
    void OnNewConnection();

    QString serverName_;
    QLocalServer* server_ = nullptr;
};
