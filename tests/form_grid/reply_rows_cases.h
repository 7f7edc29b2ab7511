#pragma once

// Replies of a list whose rows the record road and the reply road must make
// alike (kept out of the test class's file: moc loses its way in some of these raw strings).
#include <QByteArray>
#include <QList>

namespace reply_rows {

struct Case {
    const char *name;
    QByteArray body;
    int count;   // items of its list
    bool parsed; // read where the parsed reply holds them
};

inline QList<Case> cases() {
    return {
        {"numbers as text and as numbers",
         R"({"code":0,"data":[)"
         R"({"code":"A1","name":"螺丝","price":"12.50","qty":"7","day":"2024-02-29","extra":5.0},)"
         R"({"code":12,"name":true,"price":12.5,"qty":7,"day":"2024-03-01","extra":5},)"
         R"({"code":1.5,"name":false,"price":0.125,"qty":-3,"day":"","extra":"5"},)"
         R"({"code":-0.0,"name":1e-7,"price":1e21,"qty":2.0,"day":"x","extra":0.1}]})",
         4, true},
        {"nulls",
         R"({"code":0,"data":[{"code":null,"name":null,"price":null,"qty":null,"day":null,"extra":null},)"
         R"({"code":"B","price":1}]})",
         2, true},
        {"nested values",
         R"({"code":0,"data":[{"code":{"a":[1,2.0,"x",null,true]},"name":[1,{"b":"名"}],)"
         R"("price":{"v":1.50},"qty":[],"day":{},"extra":{"z":1,"a":2}}]})",
         1, true},
        {"unicode",
         R"({"code":0,"data":[{"code":"\u4e2d\u6587","name":"毛巾😀 \ud83d\ude00 é\t\"引\"",)"
         R"("仓库":"一号仓","extra":"\\u0041"},{"name":"","仓库":"二号仓"}]})",
         2, true},
        {"empty reply", R"({"code":0,"msg":"成功","data":[]})", 0, true},
        {"no list", R"({"code":0,"msg":"成功","data":null})", 0, true},
        {"a missing column and other orders",
         R"({"code":0,"data":[{"code":"A","name":"甲","qty":1},)"
         R"({"qty":2,"unknown":"x","name":"乙","code":"B"},)"
         R"({"code":"C","code":"C2","price":3.333,"name":"丙"}]})",
         3, true},
        {"integers at the ends of 64 bits",
         R"({"code":0,"data":[{"qty":9223372036854775807,"extra":18446744073709551615,)"
         R"("price":-9223372036854775808,"code":0}]})",
         1, true},
        // simdjson refuses an integer past 64 bits: the list comes as trees
        {"a number past 64 bits", R"({"code":0,"data":[{"code":"A","qty":123456789012345678901234567890,"price":2.5}]})",
         1, false},
    };
}

} // namespace reply_rows
