// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarrafaCore/Endereco.hpp"

#include <gtest/gtest.h>

namespace tarrafa {
namespace {

TEST(Endereco, SemUsuarioSenhaConsultaNemFragmento)
{
    EXPECT_EQ(Endereco::semSegredos("https://maria:segredo@files.example.com/relatorio.pdf?token=abc123&exp=99#p2"),
        "https://files.example.com/relatorio.pdf");
    EXPECT_EQ(Endereco::semSegredos("https://cdn.exemplo.org:8443/a/b%20c.pdf?X-Amz-Signature=ff"),
        "https://cdn.exemplo.org:8443/a/b%20c.pdf");
    EXPECT_EQ(Endereco::semSegredos("http://[2001:db8::1]:8080/x.zip?k=v"), "http://[2001:db8::1]:8080/x.zip");
}

TEST(Endereco, EnderecoSemNadaSecretoFicaComoEsta)
{
    EXPECT_EQ(Endereco::semSegredos("https://github.com/tarrafa/relatorios/raw/main/relatorio.pdf"),
        "https://github.com/tarrafa/relatorios/raw/main/relatorio.pdf");
    EXPECT_EQ(Endereco::semSegredos("https://exemplo.org/"), "https://exemplo.org/");
    EXPECT_EQ(Endereco::semSegredos("https://exemplo.org"), "https://exemplo.org");
    // A trailing slash is an empty last segment.
    EXPECT_EQ(Endereco::semSegredos("https://mail.google.com/mail/u/0/?ui=2&ik=abc"), "https://mail.google.com/mail/u/0/");
    EXPECT_EQ(Endereco::semSegredos("https://exemplo.org//a//"), "https://exemplo.org//a//");
    EXPECT_EQ(Endereco::semSegredos("ftp://ftp.exemplo.org/pub/arquivo.iso"), "ftp://ftp.exemplo.org/pub/arquivo.iso");
}

TEST(Endereco, TextoQueNaoEEnderecoPerdeOQueVemDepoisDeInterrogacaoEArroba)
{
    // Spaces and braces are not allowed in an address: parsing fails, the cut still happens.
    EXPECT_EQ(Endereco::semSegredos("https://joao:senha@host com espaço/{x}?token=1"), "https://host com espaço/{x}");
    EXPECT_EQ(Endereco::semSegredos("nada de endereço aqui"), "nada de endereço aqui");
    EXPECT_EQ(Endereco::semSegredos(""), "");
}

TEST(Endereco, EnderecosSemHost)
{
    EXPECT_EQ(Endereco::semSegredos("data:text/plain,oi?x"), "data:text/plain,oi");
    EXPECT_EQ(Endereco::semSegredos("file:///home/maria/a.pdf?x=1"), "file:///home/maria/a.pdf");
}

} // namespace
} // namespace tarrafa
