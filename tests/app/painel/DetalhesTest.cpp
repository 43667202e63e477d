// SPDX-License-Identifier: GPL-3.0-or-later
// The details pane: the picture (the desktop's thumbnail when it is valid, the image itself
// otherwise, read without touching its access time) and where the file came from.
#include "Downloads.hpp"
#include "Registro.hpp"

#include "TarrafaApp/Modelo/Modelo.hpp"
#include "TarrafaApp/Painel/Detalhes.hpp"
#include "TarrafaApp/Painel/Previa.hpp"
#include "TarrafaApp/Painel/Revelar.hpp"

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QIcon>
#include <QTest>
#include <QUrl>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <stop_token>

namespace tarrafa::app::teste {

namespace {

// Stands in for the desktop when an address is opened.
class Navegador final : public QObject {
    Q_OBJECT

public:
    QList<QUrl> abertos;

public Q_SLOTS:
    void abrir(const QUrl& url) { abertos.append(url); }
};

// A Chromium history with one completed download, as Chromium keeps it (the columns the
// reader looks at).
void escreverHistoricoDoChromium(const std::string& arquivo, const std::string& caminho, const std::string& url,
    const std::string& referrer, std::int64_t tamanho, double fimDesde1970)
{
    QDir().mkpath(QFileInfo(QString::fromStdString(arquivo)).absolutePath());
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(arquivo.c_str(), &db), SQLITE_OK);
    const auto fim = static_cast<long long>((fimDesde1970 + 11'644'473'600.0) * 1'000'000.0);
    const std::string sql
        = "CREATE TABLE downloads (id INTEGER PRIMARY KEY, target_path LONGVARCHAR NOT NULL, "
          "start_time INTEGER NOT NULL, received_bytes INTEGER NOT NULL, total_bytes INTEGER NOT NULL, "
          "state INTEGER NOT NULL, end_time INTEGER NOT NULL, opened INTEGER NOT NULL, "
          "last_access_time INTEGER NOT NULL, referrer VARCHAR NOT NULL, site_url VARCHAR NOT NULL, "
          "tab_url VARCHAR NOT NULL);"
          "CREATE TABLE downloads_url_chains (id INTEGER NOT NULL, chain_index INTEGER NOT NULL, "
          "url LONGVARCHAR NOT NULL, PRIMARY KEY (id, chain_index));"
          "INSERT INTO downloads VALUES (1, '" + caminho + "', " + std::to_string(fim - 5'000'000) + ", "
        + std::to_string(tamanho) + ", " + std::to_string(tamanho) + ", 1, " + std::to_string(fim) + ", 0, 0, '"
        + referrer + "', '', '');"
          "INSERT INTO downloads_url_chains VALUES (1, 0, '" + url + "');";
    char* erro = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &erro);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, erro);
}

std::int64_t mtimeDe(const std::string& caminho)
{
    struct stat info {};
    ::stat(caminho.c_str(), &info);
    return info.st_mtime;
}

// A thumbnail as a desktop thumbnailer writes it, of one colour, in the size's folder.
void escreverMiniatura(const std::string& caminho, std::int64_t mtime, QColor cor, const char* tamanho = "large",
    const QString& pasta = {})
{
    QImage miniatura(64, 48, QImage::Format_RGB32);
    miniatura.fill(cor);
    const QByteArray uri = uriDoArquivo(caminho).toLatin1();
    miniatura.setText(QStringLiteral("Thumb::URI"), QString::fromUtf8(uri));
    miniatura.setText(QStringLiteral("Thumb::MTime"), QString::number(mtime));
    const QString destino = (pasta.isEmpty() ? Previa::pastaDasMiniaturas() + QLatin1Char('/') + QLatin1String(tamanho)
                                             : pasta);
    QDir().mkpath(destino);
    QVERIFY(miniatura.save(destino + QLatin1Char('/')
            + QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex())
            + QStringLiteral(".png"),
        "PNG"));
}

void escreverImagem(const std::string& caminho, QSize tamanho, QColor cor)
{
    QImage imagem(tamanho, QImage::Format_RGB32);
    imagem.fill(cor);
    QVERIFY(imagem.save(QString::fromStdString(caminho), "PNG"));
}

std::optional<ItemTriado> itemDe(const Modelo& modelo, const std::string& nome)
{
    for (const ItemTriado& item : modelo.itensTodos()) {
        if (item.nome() == nome) {
            return item;
        }
    }
    return std::nullopt;
}

QString campo(const Detalhes& detalhes, const char* nome)
{
    const auto* rotulo = detalhes.findChild<QLabel*>(QString::fromLatin1(nome));
    if (rotulo == nullptr || !rotulo->isVisibleTo(&detalhes)) {
        return QStringLiteral("<ausente>");
    }
    // Without the invisible break points long addresses carry.
    return rotulo->text().remove(QChar(0x200B));
}

// What a button ("copiarEndereco", "copiarEnderecoCompleto") puts on the clipboard,
// clicked as a person does.
QString copiado(Detalhes& detalhes, const QString& botao = QStringLiteral("copiarEndereco"))
{
    QGuiApplication::clipboard()->clear();
    auto* copiar = detalhes.findChild<QPushButton*>(botao);
    if (copiar == nullptr || !copiar->isVisible() || !copiar->isEnabled()) {
        return QStringLiteral("<sem botão>");
    }
    QTest::mouseClick(copiar, Qt::LeftButton);
    return QGuiApplication::clipboard()->text();
}

// Shows the item and waits for its picture to be looked for.
bool descrever(Detalhes& detalhes, const std::optional<ItemTriado>& item)
{
    QSignalSpy pronta(&detalhes, &Detalhes::previaPronta);
    detalhes.mostrar(item);
    return pronta.count() > 0 || pronta.wait(10000);
}

} // namespace

class DetalhesTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { QDir(Previa::pastaDasMiniaturas()).removeRecursively(); }

    void miniaturaEmCacheValeSoComOMTimeDoArquivo()
    {
        Downloads downloads;
        const std::string pdf = downloads.criar({.nome = "relatorio.pdf", .tamanho = 5000});
        const std::string velho = downloads.criar({.nome = "velho.pdf", .tamanho = 5000});
        escreverMiniatura(pdf, mtimeDe(pdf), Qt::red);
        // A thumbnail made before the file last changed.
        escreverMiniatura(velho, mtimeDe(velho) - 60, Qt::blue);
        const auto modelo = downloads.modelo();
        QVERIFY(modelo);

        Detalhes detalhes(*modelo);
        QVERIFY(descrever(detalhes, itemDe(*modelo, "relatorio.pdf")));
        QCOMPARE(detalhes.fonteDaPrevia(), Previa::Fonte::miniatura);
        QCOMPARE(detalhes.previa().pixelColor(10, 10), QColor(Qt::red));

        QVERIFY(descrever(detalhes, itemDe(*modelo, "velho.pdf")));
        QCOMPARE(detalhes.fonteDaPrevia(), Previa::Fonte::nenhuma);
        QVERIFY(detalhes.previa().isNull());

        // The direct answer, for each size folder and for a thumbnailer's note of failure.
        const QString cache = Previa::pastaDasMiniaturas();
        QVERIFY(Previa::miniaturaEmCache(cache, velho, mtimeDe(velho)).imagem.isNull());
        escreverMiniatura(velho, mtimeDe(velho), Qt::green, "xx-large");
        QCOMPARE(Previa::miniaturaEmCache(cache, velho, mtimeDe(velho)).imagem.pixelColor(1, 1), QColor(Qt::green));
        const std::string falhou = downloads.criar({.nome = "estranho.png", .tamanho = 100});
        escreverMiniatura(falhou, mtimeDe(falhou), Qt::black, "", cache + QStringLiteral("/fail/gnome-thumbnail-factory"));
        const Previa::Miniatura nota = Previa::miniaturaEmCache(cache, falhou, mtimeDe(falhou));
        QVERIFY(nota.falhou);
        QVERIFY(nota.imagem.isNull());
    }

    void imagemSemMiniaturaEReduzidaSemMudarOAcesso()
    {
        Downloads downloads;
        const std::string foto = downloads.pasta() + "/foto.png";
        escreverImagem(foto, QSize(1600, 800), QColor(0x20, 0x80, 0x40));
        // Read long ago, changed before that: a plain read on a relatime mount updates it.
        timespec tempos[2] {{1'700'100'000, 0}, {1'700'000'000, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, foto.c_str(), tempos, 0), 0);
        const auto modelo = downloads.modelo();
        QVERIFY(modelo);

        Detalhes detalhes(*modelo);
        QVERIFY(descrever(detalhes, itemDe(*modelo, "foto.png")));
        QCOMPARE(detalhes.fonteDaPrevia(), Previa::Fonte::imagem);
        // Decoded at the pane's size, not the image's.
        QVERIFY(detalhes.previa().width() <= Detalhes::kLadoDaPrevia * 2);
        QCOMPARE(detalhes.previa().width(), 2 * detalhes.previa().height());
        QCOMPARE(detalhes.previa().pixelColor(5, 5), QColor(0x20, 0x80, 0x40));
        struct stat depois {};
        QCOMPARE(::stat(foto.c_str(), &depois), 0);
        QCOMPARE(static_cast<long long>(depois.st_atim.tv_sec), 1'700'100'000LL);
        // Nothing was written to the shared thumbnail cache.
        QVERIFY(!QDir(Previa::pastaDasMiniaturas()).exists()
            || QDir(Previa::pastaDasMiniaturas()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    }

    void imagemQueDeclaraPixelsDemaisNaoEDecodificada()
    {
        Downloads downloads;
        // A few hundred kilobytes on disk, 72 million pixels once decoded.
        const std::string bomba = downloads.pasta() + "/bomba.png";
        QImage enorme(9000, 8000, QImage::Format_Mono);
        enorme.fill(0);
        QVERIFY(enorme.save(QString::fromStdString(bomba), "PNG"));
        QVERIFY(std::filesystem::file_size(bomba) < 2'000'000);
        const std::string comum = downloads.pasta() + "/comum.png";
        QImage grande(4000, 3000, QImage::Format_Mono);
        grande.fill(0);
        QVERIFY(grande.save(QString::fromStdString(comum), "PNG"));

        const QSize limite(Detalhes::kLadoDaPrevia, Detalhes::kAlturaDaPrevia);
        QVERIFY(!Previa::imagemReduzida(comum, limite).isNull());
        QVERIFY(Previa::imagemReduzida(bomba, limite).isNull());

        const auto modelo = downloads.modelo();
        QVERIFY(modelo);
        Detalhes detalhes(*modelo);
        QVERIFY(descrever(detalhes, itemDe(*modelo, "bomba.png")));
        QCOMPARE(detalhes.fonteDaPrevia(), Previa::Fonte::nenhuma);
        QVERIFY(descrever(detalhes, itemDe(*modelo, "comum.png")));
        QCOMPARE(detalhes.fonteDaPrevia(), Previa::Fonte::imagem);
    }

    void imagemQueNaoEMaisQueridaDeixaDeSerLida()
    {
        Downloads downloads;
        const std::string foto = downloads.pasta() + "/foto.png";
        escreverImagem(foto, QSize(1600, 800), Qt::darkGreen);
        const QSize limite(Detalhes::kLadoDaPrevia, Detalhes::kAlturaDaPrevia);
        std::stop_source parar;
        parar.request_stop();
        QVERIFY(Previa::imagemReduzida(foto, limite, parar.get_token()).isNull());
        QCOMPARE(Previa::carregar(foto, limite, parar.get_token()).fonte, Previa::Fonte::nenhuma);
        QCOMPARE(Previa::carregar(foto, limite).fonte, Previa::Fonte::imagem);
    }

    void miniaturaQueNaoEArquivoComumNaoEAberta()
    {
        Downloads downloads;
        const std::string pdf = downloads.criar({.nome = "relatorio.pdf", .tamanho = 5000});
        const QString cache = Previa::pastaDasMiniaturas();
        const QString nome = QString::fromLatin1(
            QCryptographicHash::hash(uriDoArquivo(pdf).toLatin1(), QCryptographicHash::Md5).toHex()) + QStringLiteral(".png");
        // A FIFO where the large thumbnail goes: opening it for reading would wait for a writer
        // for ever.
        QDir().mkpath(cache + QStringLiteral("/large"));
        QCOMPARE(::mkfifo(QFile::encodeName(cache + QStringLiteral("/large/") + nome).constData(), 0600), 0);
        // A link to a thumbnail that would otherwise be valid.
        const QString alhures = QDir::tempPath() + QStringLiteral("/alhures-") + QString::number(::getpid());
        escreverMiniatura(pdf, mtimeDe(pdf), Qt::red, "", alhures);
        QDir().mkpath(cache + QStringLiteral("/x-large"));
        QVERIFY(QFile::link(alhures + QLatin1Char('/') + nome, cache + QStringLiteral("/x-large/") + nome));
        QVERIFY(Previa::miniaturaEmCache(cache, pdf, mtimeDe(pdf)).imagem.isNull());

        // A plain one beside them is read.
        escreverMiniatura(pdf, mtimeDe(pdf), Qt::blue, "normal");
        QCOMPARE(Previa::miniaturaEmCache(cache, pdf, mtimeDe(pdf)).imagem.pixelColor(1, 1), QColor(Qt::blue));
        QDir(alhures).removeRecursively();
    }

    void outrosArquivosMostramOIconeDoTipoDoTemaOuUmDocumentoNuncaODoAplicativo()
    {
        Downloads downloads;
        downloads.criar({.nome = "ferramenta_1.4.0_amd64.deb", .tamanho = 4000});
        downloads.criar({.nome = "quebrada.jpg", .tamanho = 4000}); // named an image, holds none
        downloads.criar({.nome = "relatorio.pdf", .tamanho = 4000});
        downloads.criar({.nome = "planilha.csv", .tamanho = 4000});
        const auto modelo = downloads.modelo();
        QVERIFY(modelo);

        // A theme with the generic package icon only, in green.
        const QTemporaryDir temas;
        const QString pasta = temas.path() + QStringLiteral("/Teste/16x16/mimetypes");
        QVERIFY(QDir().mkpath(pasta));
        QFile indice(temas.path() + QStringLiteral("/Teste/index.theme"));
        QVERIFY(indice.open(QIODevice::WriteOnly));
        indice.write("[Icon Theme]\nName=Teste\nDirectories=16x16/mimetypes\n\n[16x16/mimetypes]\nSize=16\n"
                     "Context=MimeTypes\nType=Scalable\nMinSize=8\nMaxSize=512\n");
        indice.close();
        QImage verde(16, 16, QImage::Format_ARGB32);
        verde.fill(Qt::green);
        QVERIFY(verde.save(pasta + QStringLiteral("/package-x-generic.png")));
        const QStringList caminhosAnteriores = QIcon::themeSearchPaths();
        const QString temaAnterior = QIcon::themeName();
        QIcon::setThemeSearchPaths({temas.path()});
        QIcon::setThemeName(QStringLiteral("Teste"));
        QPixmap doAplicativo(16, 16);
        doAplicativo.fill(Qt::magenta);
        QApplication::setWindowIcon(QIcon(doAplicativo));

        Detalhes detalhes(*modelo);
        const auto corDoIcone = [&detalhes] {
            const QImage icone = detalhes.findChild<QLabel*>(QStringLiteral("previa"))->pixmap().toImage();
            return icone.isNull() ? QColor() : icone.pixelColor(icone.width() / 2, icone.height() / 2);
        };
        QVERIFY(descrever(detalhes, itemDe(*modelo, "ferramenta_1.4.0_amd64.deb")));
        QCOMPARE(detalhes.fonteDaPrevia(), Previa::Fonte::nenhuma);
        QCOMPARE(corDoIcone(), QColor(Qt::green));
        // No icon in the theme for the type or its family: a plain document, never the
        // application's own.
        const QImage doAplicativoNaPrevia = QApplication::windowIcon().pixmap(96, 96).toImage();
        for (const char* nome : {"quebrada.jpg", "relatorio.pdf", "planilha.csv"}) {
            QVERIFY(descrever(detalhes, itemDe(*modelo, nome)));
            QCOMPARE(detalhes.fonteDaPrevia(), Previa::Fonte::nenhuma);
            const QImage mostrada = detalhes.findChild<QLabel*>(QStringLiteral("previa"))->pixmap().toImage();
            QVERIFY2(!mostrada.isNull(), nome);
            QVERIFY2(mostrada.convertToFormat(QImage::Format_ARGB32)
                    != doAplicativoNaPrevia.convertToFormat(QImage::Format_ARGB32),
                nome);
            bool magenta = false;
            for (int y = 0; y < mostrada.height() && !magenta; ++y) {
                for (int x = 0; x < mostrada.width() && !magenta; ++x) {
                    magenta = mostrada.pixelColor(x, y) == QColor(Qt::magenta);
                }
            }
            QVERIFY2(!magenta, nome);
        }

        QApplication::setWindowIcon(QIcon());
        QIcon::setThemeSearchPaths(caminhosAnteriores);
        QIcon::setThemeName(temaAnterior);
    }

    void procedenciaDeAtributosSemSegredosECopiaDoEnderecoComoMostradoOuInteiro()
    {
        Downloads downloads;
        const std::string endereco = "https://maria:s3nh4@arquivos.exemplo.com.br/docs/a8f3c2e1d9.pdf?token=abc123&exp=99";
        const std::string pagina = "https://arquivos.exemplo.com.br/compartilhado?pasta=contas#topo";
        const std::string pdf
            = downloads.criar({.nome = "a8f3c2e1d9.pdf", .tamanho = 2'500'000, .origem = endereco, .baixadoHaDias = 2});
        QCOMPARE(::setxattr(pdf.c_str(), "user.xdg.referrer.url", pagina.data(), pagina.size(), 0), 0);
        const auto modelo = downloads.modelo();
        QVERIFY(modelo);
        const auto item = itemDe(*modelo, "a8f3c2e1d9.pdf");
        QVERIFY(item);

        Detalhes detalhes(*modelo);
        QVERIFY(descrever(detalhes, item));
        QCOMPARE(campo(detalhes, "nomeNosDetalhes"), QStringLiteral("a8f3c2e1d9.pdf"));
        QCOMPARE(campo(detalhes, "origem"), QStringLiteral("arquivos.exemplo.com.br"));
        QCOMPARE(campo(detalhes, "endereco0Rotulo"), QStringLiteral("Endereço do arquivo"));
        QCOMPARE(campo(detalhes, "endereco0"), QStringLiteral("https://arquivos.exemplo.com.br/docs/a8f3c2e1d9.pdf"));
        QCOMPARE(campo(detalhes, "endereco1Rotulo"), QStringLiteral("Página de origem"));
        QCOMPARE(campo(detalhes, "endereco1"), QStringLiteral("https://arquivos.exemplo.com.br/compartilhado"));
        QCOMPARE(campo(detalhes, "baixadoEm"), Detalhes::dataEHora(*item->snapshot().baixadoEm()));
        QCOMPARE(campo(detalhes, "adicionadoEm"), Detalhes::dataEHora(item->snapshot().criadoEm()));
        QCOMPARE(campo(detalhes, "abertoEm"), QStringLiteral("nunca aberto"));
        QCOMPARE(campo(detalhes, "tamanho"), QStringLiteral("2,5 MB"));
        QCOMPARE(campo(detalhes, "baixadoPor"), QStringLiteral("<ausente>")); // no program noted
        // Nothing secret anywhere on the pane.
        for (const QLabel* rotulo : detalhes.findChildren<QLabel*>()) {
            QVERIFY2(!rotulo->text().contains(QStringLiteral("s3nh4")), qPrintable(rotulo->text()));
            QVERIFY2(!rotulo->text().contains(QStringLiteral("token")), qPrintable(rotulo->text()));
        }

        // "Copiar endereço" copies the address as shown, and says so; the whole address, its
        // secrets included, is a button of its own that says what it adds.
        detalhes.resize(detalhes.sizeHint().expandedTo(QSize(288, 600)));
        detalhes.show();
        QVERIFY(QTest::qWaitForWindowExposed(&detalhes));
        auto* aviso = detalhes.findChild<QLabel*>(QStringLiteral("enderecoCopiado"));
        QVERIFY(aviso);
        QVERIFY(!aviso->isVisible());
        QCOMPARE(copiado(detalhes), QStringLiteral("https://arquivos.exemplo.com.br/docs/a8f3c2e1d9.pdf"));
        QVERIFY(aviso->isVisible());
        QCOMPARE(aviso->text(), QStringLiteral("Endereço copiado"));
        capturar(detalhes, QStringLiteral("detalhes-endereco-copiado"));
        // It goes by itself after a few seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!aviso->isVisible(), 8000);
        auto* completo = detalhes.findChild<QPushButton*>(QStringLiteral("copiarEnderecoCompleto"));
        QVERIFY(completo);
        QCOMPARE(completo->text(), QStringLiteral("Copiar endereço completo"));
        QVERIFY(completo->toolTip().contains(QStringLiteral("esconde")));
        QCOMPARE(copiado(detalhes, QStringLiteral("copiarEnderecoCompleto")), QString::fromStdString(endereco));
        QVERIFY(aviso->isVisible());
        Navegador navegador;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &navegador, "abrir");
        auto* abrir = detalhes.findChild<QPushButton*>(QStringLiteral("abrirPaginaDeOrigem"));
        QVERIFY(abrir->isEnabled());
        abrir->click();
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(navegador.abertos.size(), 1);
        QCOMPARE(navegador.abertos.front().toEncoded(), QByteArray::fromStdString(pagina));
    }

    void procedenciaDoHistoricoDoNavegador()
    {
        Downloads downloads;
        const std::string arquivo = downloads.criar({.nome = "extrato.csv", .tamanho = 1530});
        escreverHistoricoDoChromium(QDir::homePath().toStdString() + "/.config/chromium/Default/History", arquivo,
            "https://cdn.banco.exemplo.com/tmp/extrato.csv?assinatura=ff00", "https://banco.exemplo.com/extratos",
            1530, 1'760'000'005);
        const auto modelo = downloads.modelo();
        QVERIFY(modelo);
        const auto item = itemDe(*modelo, "extrato.csv");
        QVERIFY(item);

        Detalhes detalhes(*modelo);
        QVERIFY(descrever(detalhes, item));
        QCOMPARE(campo(detalhes, "baixadoPor"), QStringLiteral("Chromium"));
        QCOMPARE(campo(detalhes, "endereco0"), QStringLiteral("https://cdn.banco.exemplo.com/tmp/extrato.csv"));
        QCOMPARE(campo(detalhes, "endereco1"), QStringLiteral("https://banco.exemplo.com/extratos"));
        QCOMPARE(campo(detalhes, "baixadoEm"), Detalhes::dataEHora(Date::desde1970(1'760'000'005)));
        QCOMPARE(campo(detalhes, "tamanho"), QStringLiteral("2 KB"));
        detalhes.show();
        QVERIFY(QTest::qWaitForWindowExposed(&detalhes));
        QCOMPARE(copiado(detalhes), QStringLiteral("https://cdn.banco.exemplo.com/tmp/extrato.csv"));
        QCOMPARE(copiado(detalhes, QStringLiteral("copiarEnderecoCompleto")),
            QStringLiteral("https://cdn.banco.exemplo.com/tmp/extrato.csv?assinatura=ff00"));
        QDir(QDir::homePath() + QStringLiteral("/.config/chromium")).removeRecursively();
    }

    void semPaginaOBotaoDeAbrirFicaDesligadoESemArquivoADicaAparece()
    {
        Downloads downloads;
        downloads.criar({.nome = "so-endereco.zip", .tamanho = 10, .origem = "https://exemplo.org/so-endereco.zip"});
        downloads.criar({.nome = "sem-origem.txt", .tamanho = 10});
        const auto modelo = downloads.modelo();
        QVERIFY(modelo);
        Detalhes detalhes(*modelo);
        QVERIFY(descrever(detalhes, itemDe(*modelo, "so-endereco.zip")));
        QVERIFY(!detalhes.findChild<QPushButton*>(QStringLiteral("abrirPaginaDeOrigem"))->isEnabled());
        QVERIFY(detalhes.findChild<QPushButton*>(QStringLiteral("copiarEndereco"))->isEnabled());
        QVERIFY(descrever(detalhes, itemDe(*modelo, "sem-origem.txt")));
        QVERIFY(!detalhes.findChild<QPushButton*>(QStringLiteral("copiarEndereco"))->isEnabled());
        QCOMPARE(campo(detalhes, "endereco0"), QStringLiteral("<ausente>"));
        detalhes.mostrar(std::nullopt);
        QVERIFY(detalhes.findChild<QLabel*>(QStringLiteral("dicaDosDetalhes"))->isVisibleTo(&detalhes));
        QVERIFY(!detalhes.findChild<QLabel*>(QStringLiteral("nomeNosDetalhes"))->isVisibleTo(&detalhes));
    }
};

TARRAFA_REGISTRAR_TESTE(DetalhesTest)

} // namespace tarrafa::app::teste

#include "DetalhesTest.moc"
