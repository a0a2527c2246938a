/*
 * Builds the shared texts once, converting each UTF-8 literal to CP932 bytes on the first call.
 */
#include "db/DbTexts.hpp"

#include "app/CodePage.hpp"

namespace Orvy {
namespace DB {

const DbTexts& dbTexts() {
    static const DbTexts texts{
        utf8ToSjis("引数が不正です。"),
        utf8ToSjis("2つ以上のデータを取得しました"),
    };
    return texts;
}

}  // namespace DB
}  // namespace Orvy
