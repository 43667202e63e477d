// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarrafaCore/Origem.hpp"
#include "TarrafaCore/Texto.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

namespace tarrafa {
namespace {

using OrigemParser::analisar;
using OrigemParser::analisarUma;
using OrigemParser::nomeDePessoa;
using namespace std::string_literals;

// The SharePoint label separator: space, middle dot, space.
const std::string kPonto = " \u00B7 ";

void esperarOrigem(const std::optional<Origem>& origem, const std::string& chave, const std::string& rotulo,
    const std::optional<std::string>& endereco)
{
    ASSERT_TRUE(origem.has_value());
    EXPECT_EQ(origem->chave(), chave);
    EXPECT_EQ(origem->rotulo(), rotulo);
    EXPECT_EQ(origem->endereco(), endereco);
}

// ---- The value ----

TEST(Origem, NoOriginValueHasReservedKeyLabelAndNoAddress)
{
    const Origem& sem = Origem::semOrigem();
    EXPECT_EQ(sem.chave(), "_sem_origem");
    EXPECT_EQ(sem.rotulo(), "Sem origem");
    EXPECT_FALSE(sem.endereco().has_value());
    EXPECT_EQ(&sem, &Origem::semOrigem()); // one shared value
}

TEST(Origem, EqualityComparesAllThreeFields)
{
    const Origem a("github", "GitHub", "github.com");
    EXPECT_EQ(a, Origem("github", "GitHub", "github.com"));
    EXPECT_NE(a, Origem("gitlab", "GitHub", "github.com"));
    EXPECT_NE(a, Origem("github", "Github", "github.com"));
    EXPECT_NE(a, Origem("github", "GitHub", "gist.github.com"));
    EXPECT_NE(a, Origem("github", "GitHub", std::nullopt));
    EXPECT_NE(Origem("x", "y", ""), Origem("x", "y", std::nullopt));
}

TEST(Origem, HashAgreesWithEqualityAndTellsAbsentFromEmptyAddress)
{
    const std::hash<Origem> h;
    EXPECT_EQ(h(Origem("a", "b", "c")), h(Origem("a", "b", "c")));
    EXPECT_EQ(h(Origem::semOrigem()), h(Origem("_sem_origem", "Sem origem", std::nullopt)));
    // The presence marker keeps an empty address apart from a missing one, and the order of
    // the fields matters.
    EXPECT_NE(h(Origem("x", "y", "")), h(Origem("x", "y", std::nullopt)));
    EXPECT_NE(h(Origem("a", "b", "c")), h(Origem("b", "a", "c")));

    std::unordered_set<Origem> conjunto;
    conjunto.insert(Origem("github", "GitHub", "github.com"));
    conjunto.insert(Origem("github", "GitHub", "github.com"));
    conjunto.insert(Origem("github", "GitHub", "gist.github.com"));
    conjunto.insert(Origem::semOrigem());
    EXPECT_EQ(conjunto.size(), 3u);
    EXPECT_EQ(conjunto.count(Origem("_sem_origem", "Sem origem", std::nullopt)), 1u);
}

// ---- Choosing among the where-from addresses ----

TEST(OrigemParser, EmptyListGivesNoOrigin)
{
    const Origem origem = analisar({});
    EXPECT_EQ(origem.chave(), "_sem_origem");
    EXPECT_EQ(origem.rotulo(), "Sem origem");
    EXPECT_FALSE(origem.endereco().has_value());
}

TEST(OrigemParser, BlankFirstAddressIsSkippedForTheSecond)
{
    const Origem origem = analisar({"   ", "https://github.com/org/repo/releases/x.dmg"});
    EXPECT_EQ(origem, Origem("github", "GitHub", "github.com"));
}

TEST(OrigemParser, FirstOfTwoValidAddressesWins)
{
    EXPECT_EQ(analisar({"https://web.whatsapp.com/", "https://github.com/x"}).chave(), "whatsapp");
    EXPECT_EQ(analisar({"https://github.com/x", "https://web.whatsapp.com/"}).chave(), "github");
}

TEST(OrigemParser, AddressesThatGiveNothingAreSkippedInOrder)
{
    EXPECT_EQ(analisar({"", "not a url", "file:///home/ana/x.pdf", "https://notion.so/p"}).chave(), "notion");
    EXPECT_EQ(analisar({"", "\n", "mailto:ana@example.com"}), Origem::semOrigem());
}

// ---- One address ----

TEST(OrigemParser, SurroundingSpacesAndTrailingNewLineAreTrimmed)
{
    esperarOrigem(analisarUma("  https://github.com/x  "), "github", "GitHub", "github.com");
    esperarOrigem(analisarUma("https://github.com/x\n"), "github", "GitHub", "github.com");
    esperarOrigem(analisarUma("\t\r\nhttps://dropbox.com/s/abc\r\n"), "dropbox", "Dropbox", "dropbox.com");
    // Unicode white space counts too (no-break space, line separator).
    esperarOrigem(analisarUma("\u00A0https://figma.com/file/x\u2028"), "figma", "Figma", "figma.com");
}

TEST(OrigemParser, BlankAddressGivesNothing)
{
    EXPECT_FALSE(analisarUma("").has_value());
    EXPECT_FALSE(analisarUma("   ").has_value());
    EXPECT_FALSE(analisarUma("\n\t \r\n").has_value());
}

TEST(OrigemParser, TableHostItsSubDomainsButNotLookAlikes)
{
    esperarOrigem(analisarUma("https://github.com/a/b"), "github", "GitHub", "github.com");
    esperarOrigem(analisarUma("https://gist.github.com/a"), "github", "GitHub", "gist.github.com");
    esperarOrigem(analisarUma("https://a.b.github.com/"), "github", "GitHub", "a.b.github.com");
    // The same letters at the end without a dot in front are another domain.
    esperarOrigem(
        analisarUma("https://notgithub.com/a"), "host:notgithub.com", "notgithub.com", "notgithub.com");
    esperarOrigem(analisarUma("https://myslack.com/"), "host:myslack.com", "myslack.com", "myslack.com");
    // A table host inside a longer one is not a sub-domain either.
    esperarOrigem(analisarUma("https://github.com.evil.io/"), "host:github.com.evil.io", "github.com.evil.io",
        "github.com.evil.io");
}

TEST(OrigemParser, WwwPrefixIsDroppedBeforeTheTable)
{
    esperarOrigem(analisarUma("https://www.github.com/x"), "github", "GitHub", "github.com");
    esperarOrigem(analisarUma("https://www.dropbox.com/s/x"), "dropbox", "Dropbox", "dropbox.com");
    // The prefix is recognised in any case.
    esperarOrigem(analisarUma("https://WwW.notion.so/x"), "notion", "Notion", "notion.so");
}

TEST(OrigemParser, HostWithWwwPrefixKeepsTheCaseOfTheRest)
{
    // Only hosts without the prefix are lower-cased, so this one misses the table.
    esperarOrigem(analisarUma("https://WWW.GitHub.com/x"), "host:GitHub.com", "GitHub.com", "GitHub.com");
    esperarOrigem(analisarUma("https://www.Example.ORG/"), "host:Example.ORG", "Example.ORG", "Example.ORG");
}

TEST(OrigemParser, HostThatIsOnlyTheWwwPrefixKeepsIt)
{
    // Dropping the prefix would leave an empty key and an empty label.
    esperarOrigem(analisarUma("https://www./x"), "host:www.", "www.", "www.");
    esperarOrigem(analisarUma("https://WWW."), "host:www.", "www.", "www.");
}

TEST(OrigemParser, UnknownMixedCaseHostIsLowerCased)
{
    esperarOrigem(analisarUma("https://Downloads.Example.COM/file.zip"), "host:downloads.example.com",
        "downloads.example.com", "downloads.example.com");
    // A table host written in capitals is lower-cased first and then found.
    esperarOrigem(analisarUma("HTTPS://GITHUB.COM/X"), "github", "GitHub", "github.com");
}

TEST(OrigemParser, SharePointPersonalSite)
{
    esperarOrigem(
        analisarUma("https://contoso-my.sharepoint.com/personal/ana_souza_contoso_com/Documents/x.pdf"),
        "sharepoint:ana_souza_contoso_com", "SharePoint" + kPonto + "Ana Souza",
        "contoso-my.sharepoint.com/personal/ana_souza_contoso_com/Documents/x.pdf");
}

TEST(OrigemParser, SharePointTeamSite)
{
    esperarOrigem(analisarUma("https://contoso.sharepoint.com/sites/financeiro/Docs/x.xlsx"),
        "sharepoint:site:financeiro", "SharePoint" + kPonto + "Financeiro",
        "contoso.sharepoint.com/sites/financeiro/Docs/x.xlsx");
}

TEST(OrigemParser, EmptyPersonFallsThroughToTheSite)
{
    esperarOrigem(analisarUma("https://contoso.sharepoint.com/sites/rh/personal/"), "sharepoint:site:rh",
        "SharePoint" + kPonto + "Rh", "contoso.sharepoint.com/sites/rh/personal/");
}

TEST(OrigemParser, SharePointWithoutPersonOrSite)
{
    esperarOrigem(analisarUma("https://contoso.sharepoint.com/:x:/r/Shared%20Documents/a.xlsx"),
        "sharepoint:contoso.sharepoint.com", "SharePoint", "contoso.sharepoint.com");
    esperarOrigem(analisarUma("https://contoso.sharepoint.com"), "sharepoint:contoso.sharepoint.com",
        "SharePoint", "contoso.sharepoint.com");
    // A marker with nothing after it.
    esperarOrigem(analisarUma("https://contoso.sharepoint.com/sites/"), "sharepoint:contoso.sharepoint.com",
        "SharePoint", "contoso.sharepoint.com");
    esperarOrigem(analisarUma("https://contoso.sharepoint.com/personal///"),
        "sharepoint:contoso.sharepoint.com", "SharePoint", "contoso.sharepoint.com");
}

TEST(OrigemParser, SharePointMarkersSkipEmptyPiecesAndUseTheFirstOccurrence)
{
    esperarOrigem(analisarUma("https://c-my.sharepoint.com/personal//ana_b/x"), "sharepoint:ana_b",
        "SharePoint" + kPonto + "Ana B", "c-my.sharepoint.com/personal//ana_b/x");
    // The person rule wins over the site rule wherever the markers are.
    EXPECT_EQ(
        analisarUma("https://c.sharepoint.com/sites/vendas/personal/joao_x/a")->chave(), "sharepoint:joao_x");
    EXPECT_EQ(analisarUma("https://c.sharepoint.com/personal/a/personal/b")->chave(), "sharepoint:a");
    // The markers are case-sensitive.
    EXPECT_EQ(analisarUma("https://c.sharepoint.com/Personal/ana/x")->chave(), "sharepoint:c.sharepoint.com");
    EXPECT_EQ(analisarUma("https://c.sharepoint.com/Sites/rh/x")->chave(), "sharepoint:c.sharepoint.com");
}

TEST(OrigemParser, SharePointSiteLabelUpperCasesOnlyTheFirstCharacter)
{
    EXPECT_EQ(analisarUma("https://c.sharepoint.com/sites/recursosHumanos/x")->rotulo(),
        "SharePoint" + kPonto + "RecursosHumanos");
    EXPECT_EQ(
        analisarUma("https://c.sharepoint.com/sites/%C3%A9tica/")->rotulo(), "SharePoint" + kPonto + "Ética");
    EXPECT_EQ(
        analisarUma("https://c.sharepoint.com/sites/%C3%9Fx/")->rotulo(), "SharePoint" + kPonto + "SSx");
}

TEST(OrigemParser, SharePointSuffixNeedsNoDotAndIsCaseSensitive)
{
    esperarOrigem(analisarUma("https://notsharepoint.com/sites/a"), "sharepoint:site:a",
        "SharePoint" + kPonto + "A", "notsharepoint.com/sites/a");
    // Lower-cased first when written without "www.".
    EXPECT_EQ(analisarUma("https://Contoso.SharePoint.COM/sites/a")->chave(), "sharepoint:site:a");
    // Kept in its case after "www.", so the suffix test fails.
    esperarOrigem(analisarUma("https://www.Contoso.SharePoint.com/sites/a"), "host:Contoso.SharePoint.com",
        "Contoso.SharePoint.com", "Contoso.SharePoint.com");
    esperarOrigem(analisarUma("https://www.contoso.sharepoint.com/sites/a"), "sharepoint:site:a",
        "SharePoint" + kPonto + "A", "contoso.sharepoint.com/sites/a");
}

TEST(OrigemParser, SharePointIsDecidedBeforeTheTable)
{
    // A host that is both a table sub-domain and a SharePoint host follows SharePoint.
    EXPECT_EQ(analisarUma("https://x.github.sharepoint.com/")->chave(), "sharepoint:x.github.sharepoint.com");
}

// ---- Person names ----

TEST(NomeDePessoa, ExamplesOfTheRule)
{
    EXPECT_EQ(nomeDePessoa("ana_souza_contoso_com"), "Ana Souza");
    EXPECT_EQ(nomeDePessoa("joao_contoso_com_br"), "Joao Contoso");
    EXPECT_EQ(nomeDePessoa("maria_silva_santos_empresa_com"), "Maria Silva Santos");
    EXPECT_EQ(nomeDePessoa("com_ana"), "Com Ana");
    EXPECT_EQ(nomeDePessoa("ana"), "Ana");
    EXPECT_EQ(nomeDePessoa("___"), "___");
    EXPECT_EQ(nomeDePessoa("ANA_souza"), "ANA Souza");
}

TEST(NomeDePessoa, EmptyPiecesAreDropped)
{
    EXPECT_EQ(nomeDePessoa("_ana__souza_"), "Ana Souza");
    EXPECT_EQ(nomeDePessoa(""), "");
    EXPECT_EQ(nomeDePessoa("_"), "_");
}

TEST(NomeDePessoa, DomainWordsInAnyCaseEndTheName)
{
    for (const std::string palavra : {"com", "br", "net", "org", "io", "co", "gov", "edu"}) {
        EXPECT_EQ(nomeDePessoa("ana_" + palavra + "_souza"), "Ana") << palavra;
        EXPECT_EQ(nomeDePessoa("ana_" + Texto::maiusculas(palavra) + "_souza"), "Ana") << palavra;
    }
    // Words that merely contain a domain word are names.
    EXPECT_EQ(nomeDePessoa("ana_coelho_comercial"), "Ana Coelho");
    EXPECT_EQ(nomeDePessoa("bruno_brito"), "Bruno Brito");
}

TEST(NomeDePessoa, OnlyThreeOrMoreKeptPiecesLoseTheLast)
{
    EXPECT_EQ(nomeDePessoa("ana_souza_contoso"), "Ana Souza");
    EXPECT_EQ(nomeDePessoa("ana_souza"), "Ana Souza");
    EXPECT_EQ(nomeDePessoa("ana_com"), "Ana");
    EXPECT_EQ(nomeDePessoa("a_b_c_d_e_org"), "A B C D");
    // When the first piece is a domain word, all pieces are used, domain words included.
    EXPECT_EQ(nomeDePessoa("br_joao_silva_com"), "Br Joao Silva Com");
}

TEST(NomeDePessoa, FullUnicodeUpperCasingOfTheFirstCharacter)
{
    EXPECT_EQ(nomeDePessoa("élio_çanto_x_com"), "Élio Çanto");
    EXPECT_EQ(nomeDePessoa("ßtraße"), "SStraße"); // one character may become two
    EXPECT_EQ(nomeDePessoa("ǆenan"), "Ǆenan"); // U+01C6 upper-cases to U+01C4
    EXPECT_EQ(nomeDePessoa("1ana_souza"), "1ana Souza");
}

TEST(NomeDePessoa, IllFormedBytesGiveValidText)
{
    const std::string nome = nomeDePessoa("an\xFF_souza");
    EXPECT_TRUE(Texto::ehUtf8Valido(nome));
    EXPECT_EQ(nome, "An\uFFFD Souza");
    EXPECT_TRUE(Texto::ehUtf8Valido(nomeDePessoa("\xC3")));
}

// ---- The Linux choices: table hosts and RFC 3986 parsing ----

// Expected rows, written out independently of the table in the header.
const std::vector<std::tuple<std::string, std::string, std::string>> kLinhas {
    {"teams.microsoft.com", "teams", "Teams"},
    {"teams.live.com", "teams", "Teams"},
    {"outlook.office.com", "outlook", "Outlook"},
    {"outlook.office365.com", "outlook", "Outlook"},
    {"mail.google.com", "gmail", "Gmail"},
    {"drive.google.com", "gdrive", "Google Drive"},
    {"docs.google.com", "gdrive", "Google Drive"},
    {"github.com", "github", "GitHub"},
    {"githubusercontent.com", "github", "GitHub"},
    {"web.whatsapp.com", "whatsapp", "WhatsApp"},
    {"web.telegram.org", "telegram", "Telegram"},
    {"slack.com", "slack", "Slack"},
    {"files.slack.com", "slack", "Slack"},
    {"dropbox.com", "dropbox", "Dropbox"},
    {"notion.so", "notion", "Notion"},
    {"figma.com", "figma", "Figma"},
};

TEST(OrigemParserLinux, TableHoldsTheSixteenRowsInOrder)
{
    ASSERT_EQ(OrigemParser::conhecidos.size(), kLinhas.size());
    for (std::size_t i = 0; i < kLinhas.size(); ++i) {
        const auto& [host, chave, rotulo] = kLinhas[i];
        EXPECT_EQ(OrigemParser::conhecidos[i].host, host) << "row " << i + 1;
        EXPECT_EQ(OrigemParser::conhecidos[i].chave, chave) << "row " << i + 1;
        EXPECT_EQ(OrigemParser::conhecidos[i].rotulo, rotulo) << "row " << i + 1;
    }
    EXPECT_EQ(OrigemParser::kSufixoSharePoint, "sharepoint.com");
}

TEST(OrigemParserLinux, EveryTableHostGivesItsRow)
{
    for (const auto& [host, chave, rotulo] : kLinhas) {
        esperarOrigem(analisarUma("https://" + host + "/a/b?c=d"), chave, rotulo, host);
        esperarOrigem(analisarUma("https://cdn." + host + "/x"), chave, rotulo, "cdn." + host);
    }
    // Hosts of one service that are not in the table stay plain hosts.
    EXPECT_EQ(analisarUma("https://google.com/")->chave(), "host:google.com");
    EXPECT_EQ(analisarUma("https://whatsapp.com/")->chave(), "host:whatsapp.com");
    EXPECT_EQ(analisarUma("https://office.com/")->chave(), "host:office.com");
}

TEST(OrigemParserLinux, SlackFileHostIsCaughtByTheMainDomainRow)
{
    // Row 13 sits after row 12, whose sub-domain match already covers it.
    std::size_t slack = 0;
    std::size_t arquivos = 0;
    for (std::size_t i = 0; i < OrigemParser::conhecidos.size(); ++i) {
        if (OrigemParser::conhecidos[i].host == "slack.com") {
            slack = i;
        }
        if (OrigemParser::conhecidos[i].host == "files.slack.com") {
            arquivos = i;
        }
    }
    EXPECT_EQ(arquivos, slack + 1);
    esperarOrigem(
        analisarUma("https://files.slack.com/files-pri/T1/x.pdf"), "slack", "Slack", "files.slack.com");
    esperarOrigem(analisarUma("https://a.files.slack.com/x"), "slack", "Slack", "a.files.slack.com");
}

TEST(OrigemParserLinux, Ipv6HostWithoutBrackets)
{
    esperarOrigem(
        analisarUma("http://[2001:DB8::1]:8080/a/b.zip"), "host:2001:db8::1", "2001:db8::1", "2001:db8::1");
    esperarOrigem(analisarUma("http://[::1]/"), "host:::1", "::1", "::1");
}

TEST(OrigemParserLinux, Ipv4Host)
{
    esperarOrigem(
        analisarUma("http://192.168.0.10:8000/x.iso"), "host:192.168.0.10", "192.168.0.10", "192.168.0.10");
}

TEST(OrigemParserLinux, AddressThatDoesNotParseGivesNothing)
{
    EXPECT_FALSE(analisarUma("https://exa mple.com/x").has_value());
    EXPECT_FALSE(analisarUma("http://[::1/x").has_value());
    EXPECT_FALSE(analisarUma("https://github.com/a b").has_value());
    EXPECT_FALSE(analisarUma("https://github.com/%zz").has_value());
    EXPECT_FALSE(analisarUma("ht tp://github.com/").has_value());
    EXPECT_FALSE(analisarUma("https://github.com:80a/").has_value());
    // Characters outside ASCII are not allowed unencoded.
    EXPECT_FALSE(analisarUma("https://exämple.com/").has_value());
    EXPECT_EQ(analisar({"https://exa mple.com/x"}), Origem::semOrigem());
}

TEST(OrigemParserLinux, AddressWithoutHostGivesNothing)
{
    EXPECT_FALSE(analisarUma("github.com/x").has_value()); // a relative path
    EXPECT_FALSE(analisarUma("file:///home/ana/Downloads/x.pdf").has_value());
    EXPECT_FALSE(analisarUma("/home/ana/x.pdf").has_value());
    EXPECT_FALSE(analisarUma("mailto:ana@github.com").has_value());
    EXPECT_FALSE(analisarUma("https://").has_value());
    EXPECT_FALSE(analisarUma("https:github.com").has_value());
    EXPECT_FALSE(analisarUma("about:blank").has_value());
    EXPECT_FALSE(analisarUma("data:text/plain,github.com").has_value());
}

TEST(OrigemParserLinux, SchemeRelativeReferenceHasAHost)
{
    esperarOrigem(analisarUma("//github.com/x"), "github", "GitHub", "github.com");
}

TEST(OrigemParserLinux, UserInfoAndPortAreNotPartOfTheHost)
{
    esperarOrigem(analisarUma("https://ana:segredo@github.com:443/x"), "github", "GitHub", "github.com");
    esperarOrigem(analisarUma("ftp://anon@Files.Example.com:21/pub/x.tar"), "host:files.example.com",
        "files.example.com", "files.example.com");
}

TEST(OrigemParserLinux, PercentEncodedSharePointPathIsDecoded)
{
    esperarOrigem(analisarUma("https://contoso-my.sharepoint.com/personal/ana_souza_contoso_com/Documents/"
                              "Relat%C3%B3rio%20final.pdf"),
        "sharepoint:ana_souza_contoso_com", "SharePoint" + kPonto + "Ana Souza",
        "contoso-my.sharepoint.com/personal/ana_souza_contoso_com/Documents/Relatório final.pdf");
    esperarOrigem(analisarUma("https://contoso.sharepoint.com/sites/Recursos%20Humanos/Docs/x.docx"),
        "sharepoint:site:Recursos Humanos", "SharePoint" + kPonto + "Recursos Humanos",
        "contoso.sharepoint.com/sites/Recursos Humanos/Docs/x.docx");
}

TEST(OrigemParserLinux, EncodedSlashIsDecodedBeforeTheMarkersAreSought)
{
    esperarOrigem(analisarUma("https://c.sharepoint.com/sites%2Ffinanceiro/x"), "sharepoint:site:financeiro",
        "SharePoint" + kPonto + "Financeiro", "c.sharepoint.com/sites/financeiro/x");
}

TEST(OrigemParserLinux, PlusInThePathIsNotASpace)
{
    esperarOrigem(analisarUma("https://c.sharepoint.com/sites/a+b/x"), "sharepoint:site:a+b",
        "SharePoint" + kPonto + "A+b", "c.sharepoint.com/sites/a+b/x");
}

TEST(OrigemParserLinux, QueryAndFragmentAreDropped)
{
    esperarOrigem(analisarUma("https://c.sharepoint.com/sites/fin/Docs/x.xlsx?web=1&d=/personal/bia#pagina"),
        "sharepoint:site:fin", "SharePoint" + kPonto + "Fin", "c.sharepoint.com/sites/fin/Docs/x.xlsx");
    // Markers only in the query or fragment do not count.
    esperarOrigem(analisarUma("https://c.sharepoint.com/x?p=/sites/rh#/personal/ana"),
        "sharepoint:c.sharepoint.com", "SharePoint", "c.sharepoint.com");
    esperarOrigem(analisarUma("https://c.sharepoint.com?x=1"), "sharepoint:c.sharepoint.com", "SharePoint",
        "c.sharepoint.com");
}

TEST(OrigemParserLinux, RootPathAndEmptySegmentsAreKept)
{
    esperarOrigem(analisarUma("https://c.sharepoint.com/sites/a/"), "sharepoint:site:a",
        "SharePoint" + kPonto + "A", "c.sharepoint.com/sites/a/");
    esperarOrigem(analisarUma("https://c.sharepoint.com//sites/a"), "sharepoint:site:a",
        "SharePoint" + kPonto + "A", "c.sharepoint.com//sites/a");
}

TEST(OrigemParserLinux, IllFormedBytesNeverCrashAndResultsAreValidText)
{
    // Raw bytes outside ASCII are not a URI.
    EXPECT_FALSE(analisarUma("https://github.com/\xFF\xFE").has_value());
    EXPECT_FALSE(analisarUma("\xC3").has_value());
    EXPECT_EQ(analisar({"\x80https://github.com/", "https://notion.so/"}).chave(), "notion");

    // Percent-encoded bytes that are not UTF-8 decode to replacement characters.
    const std::optional<Origem> origem = analisarUma("https://c.sharepoint.com/sites/%FFrh%00/x%C3");
    ASSERT_TRUE(origem.has_value());
    EXPECT_TRUE(Texto::ehUtf8Valido(origem->chave()));
    EXPECT_TRUE(Texto::ehUtf8Valido(origem->rotulo()));
    ASSERT_TRUE(origem->endereco().has_value());
    EXPECT_TRUE(Texto::ehUtf8Valido(*origem->endereco()));
    EXPECT_EQ(origem->chave(), "sharepoint:site:\uFFFDrh\0"s);
    EXPECT_EQ(*origem->endereco(), "c.sharepoint.com/sites/\uFFFDrh\0/x\uFFFD"s);
}

TEST(OrigemParserLinux, VeryLongAddressIsHandled)
{
    std::string caminho;
    for (int i = 0; i < 100'000; ++i) {
        caminho += "/a%20b";
    }
    esperarOrigem(analisarUma("https://github.com" + caminho), "github", "GitHub", "github.com");

    const std::optional<Origem> pessoa
        = analisarUma("https://c-my.sharepoint.com" + caminho + "/personal/ana_souza_contoso_com/x");
    ASSERT_TRUE(pessoa.has_value());
    EXPECT_EQ(pessoa->chave(), "sharepoint:ana_souza_contoso_com");
    EXPECT_EQ(pessoa->endereco()->size(),
        std::string("c-my.sharepoint.com").size() + 100'000 * 4
            + std::string("/personal/ana_souza_contoso_com/x").size());

    const std::string hostLongo(50'000, 'a');
    EXPECT_EQ(
        analisarUma("https://" + hostLongo + ".Example.com/")->chave(), "host:" + hostLongo + ".example.com");
}

} // namespace
} // namespace tarrafa
