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
        // where a reply cut into parts at its items could go wrong
        {"texts and nestings that look like the place between two items",
         R"({"code":0,"data":[{"code":"},{","name":"a\"},{\"b","extra":[{"x":1},{"y":"},{"}]},)"
         R"({"code":"B","name":"\\","extra":{"k":[{"z":"]"},{}]}},{"code":"}, {","name":"\\\"},{"},)"
         R"({"code":"D"} , {"code":"E","name":"\u007d,{"}]})",
         5, true},
        {"one item", R"({"code":0,"data":[ {"code":"A","name":"甲","price":1.25} ]})", 1, true},
        {"more after the list",
         R"({"code":0,"data":[{"code":"A"},{"code":"B","extra":["]"]}],"total":2,"tags":["]",{"a":"],"}]})", 2, true},
        {"the list's key twice", R"({"code":0,"data":[{"code":"A"},{"code":"B"}],"msg":"x","data":[{"code":"C"}]})", 1,
         true},
        // simdjson refuses an integer past 64 bits: the list comes as trees
        {"a number past 64 bits", R"({"code":0,"data":[{"code":"A","qty":123456789012345678901234567890,"price":2.5}]})",
         1, false},
    };
}

// Replies cut an item a part, and how many parts each makes (0: parsed whole).
struct CutCase {
    const char *name;
    QByteArray body;
    int parts;
};

inline QList<CutCase> cutCases() {
    return {
        {"items", R"({"code":0,"data":[{"a":1}, {"a":2} ,{"a":[3]}],"total":3})", 3},
        {"no items", R"({"code":0,"data":[ ],"msg":"成功"})", 0},
        {"items that are no objects", R"({"code":0,"data":[1,[2],"x"]})", 1},
        {"a text holding the place between two items", R"({"code":0,"data":[{"a":"x},{y"},{"a":2}]})", 0},
        {"a nesting holding it", R"({"code":0,"data":[{"a":[{"b":1},{"b":2}]}]})", 0},
        {"a list after it", R"({"code":0,"data":[{"a":1}],"more":[{"b":1},{"b":2}]})", 0},
        {"the key twice", R"({"code":0,"data":[{"a":1},{"a":2}],"data":[{"a":3}]})", 0},
        {"an escaped key", R"({"code":0,"d\u0061ta":[{"a":1},{"a":2}]})", 0},
        {"data no list", R"({"code":0,"data":{"a":[{"b":1},{"b":2}]}})", 0},
        {"a broken item", R"({"code":0,"data":[{"a":1},{"a":},{"a":3}]})", 0},
        {"a broken head", R"({"code":0,,"data":[{"a":1},{"a":2}]})", 0},
        {"cut short after the bracket", R"({"code":0,"data": [ )", 0},
        {"cut short in an item", R"({"code":0,"data":[{"a":1},{"a":"})", 0},
    };
}

} // namespace reply_rows
