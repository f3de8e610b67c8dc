#include "common/RowCondition.h"

#include "common/Db.h"

namespace {

bool isIdentStart(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool isIdentChar(QChar c) {
    return isIdentStart(c) || (c >= u'0' && c <= u'9');
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

QString opSql(RowCondition::Op op) {
    return RowCondition::opText(op);
}

// A like pattern of the text form ("\\" escapes) for the server with "!" as its escape character,
// which reads the same whatever the session's sql_mode says of backslashes.
QString likeSqlPattern(const QString& pattern) {
    QString out;
    out.reserve(pattern.size() + 8);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        QChar c = pattern[i];
        bool literal = false;
        if (c == u'\\' && i + 1 < pattern.size()) {
            c = pattern[++i];
            literal = true;
        }
        if (c == u'!' || (literal && (c == u'%' || c == u'_')))
            out += u'!';
        out += c;
    }
    return out;
}

struct Token {
    enum class Kind { Word, Number, String, Op, LParen, RParen };
    Kind kind;
    QString text; // word, number digits, string value, operator
    bool doubleQuoted = false;
    bool blankBefore = false;
    qsizetype pos = 0; // 0-based position in the source text
};

class Parser {
public:
    Parser(const QString& source, const QStringList& columns) : src_(source), columns_(columns) {}

    Result<RowCondition> run(bool withWhere) {
        std::optional<RowCondition> result = parse(withWhere);
        if (!result)
            return Result<RowCondition>::fail(error_);
        return Result<RowCondition>::ok(std::move(*result));
    }

private:
    std::optional<RowCondition> parse(bool withWhere) {
        if (!tokenize())
            return std::nullopt;
        RowCondition cond;
        if (tokens_.isEmpty())
            return cond;
        at_ = 0;
        if (withWhere) {
            if (!isWord(peek(), u"where"))
                return fail(QStringLiteral("Podmínka musí začínat slovem where"), peek());
            ++at_;
            if (atEnd())
                return fail(QStringLiteral("Za slovem where chybí podmínka"), nullptr);
        }
        bool first = true;
        while (!atEnd()) {
            QString joiner;
            if (!first || !withWhere) {
                const Token* t = peek();
                if (isWord(t, u"or"))
                    return fail(QStringLiteral("Spojka OR je povolena jen ve skupině výběru"), t);
                if (!isWord(t, u"and"))
                    return fail(QStringLiteral("Očekávána spojka and"), t);
                joiner = t->text;
                ++at_;
                if (atEnd())
                    return fail(QStringLiteral("Za spojkou chybí podmínka"), nullptr);
            }
            first = false;
            if (peek()->kind == Token::Kind::LParen) {
                RowCondition::Selection group;
                group.joiner = joiner;
                if (!parseGroup(group))
                    return std::nullopt;
                if (!atEnd())
                    return fail(QStringLiteral("Skupina výběru musí být na konci podmínky"), peek());
                if (!cond.setSelectionGroup(group))
                    return fail(QStringLiteral("Neplatná skupina výběru"), peek());
                break;
            }
            RowCondition::Term term;
            if (!parseTerm(term))
                return std::nullopt;
            term.joiner = joiner;
            if (!cond.addTerm(term))
                return fail(QStringLiteral("Neplatný název sloupce"), nullptr);
        }
        return cond;
    }

    bool parseTerm(RowCondition::Term& term) {
        const Token* t = peek();
        if (t->kind != Token::Kind::Word)
            return failB(QStringLiteral("Očekáván název sloupce"), t);
        if (isWord(t, u"true")) {
            ++at_;
            term.isTrue = true;
            return true;
        }
        const Token* next = peek(1);
        if (isWord(t, u"month") && next && next->kind == Token::Kind::LParen) {
            at_ += 2;
            const Token* col = peek();
            if (!col || col->kind != Token::Kind::Word)
                return failB(QStringLiteral("Ve funkci MONTH chybí sloupec"), col);
            if (!resolveColumn(col, term.column))
                return false;
            term.writtenColumn = col->text;
            ++at_;
            const Token* close = peek();
            if (!close || close->kind != Token::Kind::RParen)
                return failB(QStringLiteral("Ve funkci MONTH chybí závorka"), close);
            ++at_;
            term.month = true;
        } else {
            if (next && next->kind == Token::Kind::LParen)
                return failB(QStringLiteral("Nepovolená funkce: ") + t->text, t);
            if (!resolveColumn(t, term.column))
                return false;
            term.writtenColumn = t->text;
            ++at_;
        }

        const Token* op = peek();
        if (isWord(op, u"like")) {
            term.op = RowCondition::Op::Like;
            term.spaced = true;
            ++at_;
            const Token* pattern = peek();
            if (!pattern || pattern->kind != Token::Kind::String)
                return failB(QStringLiteral("Za slovem like musí být text v uvozovkách"), pattern);
            term.rhsKind = RowCondition::Term::Rhs::Text;
            term.text = pattern->text;
            term.doubleQuoted = pattern->doubleQuoted;
            ++at_;
            return true;
        }
        if (!op || op->kind != Token::Kind::Op)
            return failB(QStringLiteral("Očekáván operátor porovnání"), op);
        term.op = toOp(op->text);
        term.spaced = op->blankBefore;
        ++at_;

        const Token* rhs = peek();
        if (!rhs)
            return failB(QStringLiteral("Za operátorem chybí hodnota"), nullptr);
        switch (rhs->kind) {
        case Token::Kind::Number:
            term.rhsKind = RowCondition::Term::Rhs::Integer;
            if (!toInteger(rhs, term.integer))
                return false;
            break;
        case Token::Kind::String:
            term.rhsKind = RowCondition::Term::Rhs::Text;
            term.text = rhs->text;
            term.doubleQuoted = rhs->doubleQuoted;
            break;
        case Token::Kind::Word: {
            const Token* after = peek(1);
            if (after && after->kind == Token::Kind::LParen)
                return failB(QStringLiteral("Nepovolená funkce: ") + rhs->text, rhs);
            term.rhsKind = RowCondition::Term::Rhs::Column;
            if (!resolveColumn(rhs, term.rhsColumn))
                return false;
            term.writtenRhsColumn = rhs->text;
            break;
        }
        default:
            return failB(QStringLiteral("Očekávána hodnota"), rhs);
        }
        ++at_;
        return true;
    }

    // "(" key = value { or key = value } ")", every test on the same column.
    bool parseGroup(RowCondition::Selection& group) {
        const Token* open = peek();
        ++at_;
        QString key;
        for (;;) {
            RowCondition::Term test;
            if (!group.tests.isEmpty()) {
                const Token* j = peek();
                if (!isWord(j, u"or"))
                    return failB(QStringLiteral("Ve skupině výběru je povolena jen spojka or"), j);
                test.joiner = j->text;
                ++at_;
            }
            const Token* col = peek();
            if (!col || col->kind != Token::Kind::Word)
                return failB(QStringLiteral("Ve skupině výběru očekáván název sloupce"), col);
            const Token* op = peek(1);
            if (op && op->kind == Token::Kind::LParen)
                return failB(QStringLiteral("Nepovolená funkce: ") + col->text, col);
            if (!resolveColumn(col, test.column))
                return false;
            test.writtenColumn = col->text;
            if (key.isEmpty())
                key = test.column;
            else if (test.column != key)
                return failB(QStringLiteral("Skupina výběru smí testovat jen jeden sloupec"), col);
            if (!op || op->kind != Token::Kind::Op || op->text != u"=")
                return failB(QStringLiteral("Ve skupině výběru je povolena jen rovnost"), op);
            test.spaced = op->blankBefore;
            at_ += 2;
            const Token* value = peek();
            if (value && value->kind == Token::Kind::Number) {
                test.rhsKind = RowCondition::Term::Rhs::Integer;
                if (!toInteger(value, test.integer))
                    return false;
            } else if (value && value->kind == Token::Kind::String) {
                test.rhsKind = RowCondition::Term::Rhs::Text;
                test.text = value->text;
                test.doubleQuoted = value->doubleQuoted;
            } else {
                return failB(QStringLiteral("Ve skupině výběru očekávána hodnota"), value);
            }
            ++at_;
            group.tests.append(test);
            const Token* t = peek();
            if (!t)
                return failB(QStringLiteral("Neuzavřená závorka"), open);
            if (t->kind == Token::Kind::RParen) {
                ++at_;
                return true;
            }
        }
    }

    bool tokenize() {
        const qsizetype n = src_.size();
        qsizetype i = 0;
        bool blank = false;
        while (i < n) {
            const QChar c = src_[i];
            if (isBlank(c)) {
                blank = true;
                ++i;
                continue;
            }
            Token t;
            t.pos = i;
            t.blankBefore = blank;
            blank = false;
            if (isIdentStart(c)) {
                qsizetype j = i;
                while (j < n && isIdentChar(src_[j]))
                    ++j;
                t.kind = Token::Kind::Word;
                t.text = src_.mid(i, j - i);
                i = j;
            } else if (isDigit(c) || (c == u'-' && i + 1 < n && isDigit(src_[i + 1]))) {
                qsizetype j = i + 1;
                while (j < n && isDigit(src_[j]))
                    ++j;
                // 1.5, 1e3, 0x1F, 9abc: not a whole number.
                if (j < n && (isIdentChar(src_[j]) || src_[j] == u'.'))
                    return failAt(QStringLiteral("Neplatné číslo"), i);
                t.kind = Token::Kind::Number;
                t.text = src_.mid(i, j - i);
                i = j;
            } else if (c == u'\'' || c == u'"') {
                qsizetype j = i + 1;
                QString value;
                bool closed = false;
                while (j < n) {
                    if (src_[j] == c) {
                        if (j + 1 < n && src_[j + 1] == c) {
                            value += c;
                            j += 2;
                            continue;
                        }
                        closed = true;
                        ++j;
                        break;
                    }
                    value += src_[j];
                    ++j;
                }
                if (!closed)
                    return failAt(QStringLiteral("Neuzavřené uvozovky"), i);
                t.kind = Token::Kind::String;
                t.text = value;
                t.doubleQuoted = c == u'"';
                i = j;
            } else if (c == u'=') {
                t.kind = Token::Kind::Op;
                t.text = QStringLiteral("=");
                ++i;
            } else if (c == u'<' || c == u'>') {
                t.kind = Token::Kind::Op;
                t.text = c;
                ++i;
                if (i < n && (src_[i] == u'=' || (c == u'<' && src_[i] == u'>'))) {
                    t.text += src_[i];
                    ++i;
                }
            } else if (c == u'(') {
                t.kind = Token::Kind::LParen;
                ++i;
            } else if (c == u')') {
                t.kind = Token::Kind::RParen;
                ++i;
            } else {
                return failAt(QStringLiteral("Nepovolený znak '") + c + u'\'', i);
            }
            tokens_.append(t);
        }
        return true;
    }

    bool resolveColumn(const Token* t, QString& out) {
        for (const QString& c : columns_) {
            if (c == t->text) {
                out = c;
                return true;
            }
        }
        for (const QString& c : columns_) {
            if (c.compare(t->text, Qt::CaseInsensitive) == 0) {
                out = c;
                return true;
            }
        }
        return failB(QStringLiteral("Neznámý sloupec: ") + t->text, t);
    }

    bool toInteger(const Token* t, qint64& out) {
        bool ok = false;
        out = t->text.toLongLong(&ok);
        if (!ok)
            return failB(QStringLiteral("Číslo mimo rozsah: ") + t->text, t);
        return true;
    }

    static RowCondition::Op toOp(const QString& s) {
        if (s == u"<>")
            return RowCondition::Op::Ne;
        if (s == u"<")
            return RowCondition::Op::Lt;
        if (s == u">")
            return RowCondition::Op::Gt;
        if (s == u"<=")
            return RowCondition::Op::Le;
        if (s == u">=")
            return RowCondition::Op::Ge;
        return RowCondition::Op::Eq;
    }

    static bool isWord(const Token* t, QStringView word) {
        return t && t->kind == Token::Kind::Word && t->text.compare(word, Qt::CaseInsensitive) == 0;
    }

    const Token* peek(qsizetype ahead = 0) const {
        const qsizetype k = at_ + ahead;
        return k < tokens_.size() ? &tokens_[k] : nullptr;
    }
    bool atEnd() const { return at_ >= tokens_.size(); }

    bool failAt(const QString& message, qsizetype pos) {
        error_ = message + QStringLiteral(" (pozice ") + QString::number(pos + 1) + u')';
        return false;
    }
    bool failB(const QString& message, const Token* t) {
        if (t)
            return failAt(message, t->pos);
        error_ = message + QStringLiteral(" (konec podmínky)");
        return false;
    }
    std::optional<RowCondition> fail(const QString& message, const Token* t) {
        failB(message, t);
        return std::nullopt;
    }

    const QString& src_;
    const QStringList& columns_;
    QList<Token> tokens_;
    qsizetype at_ = 0;
    QString error_;
};

} // namespace

QString RowCondition::opText(Op op) {
    switch (op) {
    case Op::Eq:
        return QStringLiteral("=");
    case Op::Ne:
        return QStringLiteral("<>");
    case Op::Lt:
        return QStringLiteral("<");
    case Op::Gt:
        return QStringLiteral(">");
    case Op::Le:
        return QStringLiteral("<=");
    case Op::Ge:
        return QStringLiteral(">=");
    case Op::Like:
        return QStringLiteral("LIKE");
    }
    return QStringLiteral("=");
}

QString RowCondition::containsPattern(const QString& value) {
    QString p = QStringLiteral("%");
    for (QChar c : value) {
        if (c == u'%' || c == u'_' || c == u'\\')
            p += u'\\';
        p += c;
    }
    return p + u'%';
}

QString RowCondition::quoteText(const QString& value) {
    QString v = value;
    v.replace(u'\'', QStringLiteral("''"));
    return u'\'' + v + u'\'';
}

bool RowCondition::isIdentifier(const QString& name) {
    if (name.isEmpty() || !isIdentStart(name[0]))
        return false;
    for (QChar c : name)
        if (!isIdentChar(c))
            return false;
    return true;
}

bool RowCondition::push(Term term, bool upperJoin) {
    term.joiner = upperJoin ? QStringLiteral("AND") : QStringLiteral("and");
    term.spaced = spaced_;
    return addTerm(term);
}

bool RowCondition::addTerm(const Term& term) {
    // A pattern is only ever compared as text.
    if (!term.isTrue && term.op == Op::Like && term.rhsKind != Term::Rhs::Text)
        return false;
    if (!term.isTrue) {
        if (!isIdentifier(term.column))
            return false;
        if (!term.writtenColumn.isEmpty() && !isIdentifier(term.writtenColumn))
            return false;
        if (term.rhsKind == Term::Rhs::Column) {
            if (!isIdentifier(term.rhsColumn))
                return false;
            if (!term.writtenRhsColumn.isEmpty() && !isIdentifier(term.writtenRhsColumn))
                return false;
        }
    }
    terms_.append(term);
    return true;
}

bool RowCondition::addTrue(bool upperJoin) {
    Term t;
    t.isTrue = true;
    return push(t, upperJoin);
}

namespace {
// A comparison of column with a right side of the given kind, the value still to be set.
RowCondition::Term comparison(const QString& column, RowCondition::Op op, RowCondition::Term::Rhs kind) {
    RowCondition::Term t;
    t.column = column;
    t.op = op;
    t.rhsKind = kind;
    return t;
}
} // namespace

bool RowCondition::addInteger(const QString& column, Op op, qint64 value, bool upperJoin) {
    Term t = comparison(column, op, Term::Rhs::Integer);
    t.integer = value;
    return push(t, upperJoin);
}

bool RowCondition::addText(const QString& column, Op op, const QString& value, bool upperJoin) {
    Term t = comparison(column, op, Term::Rhs::Text);
    t.text = value;
    return push(t, upperJoin);
}

bool RowCondition::addDate(const QString& column, Op op, const QDate& date, bool upperJoin) {
    if (!date.isValid())
        return false;
    return addText(column, op, date.toString(QStringLiteral("yyyy-MM-dd")), upperJoin);
}

bool RowCondition::addDateTime(const QString& column, Op op, const QDateTime& dateTime, bool upperJoin) {
    if (!dateTime.isValid())
        return false;
    return addText(column, op, dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), upperJoin);
}

bool RowCondition::addMonth(const QString& column, Op op, int month, bool upperJoin) {
    Term t = comparison(column, op, Term::Rhs::Integer);
    t.month = true;
    t.integer = month;
    return push(t, upperJoin);
}

bool RowCondition::addContains(const QString& column, const QString& value, bool upperJoin) {
    Term t = comparison(column, Op::Like, Term::Rhs::Text);
    t.text = containsPattern(value);
    return push(t, upperJoin);
}

bool RowCondition::addColumn(const QString& column, Op op, const QString& rhsColumn, bool upperJoin) {
    Term t = comparison(column, op, Term::Rhs::Column);
    t.rhsColumn = rhsColumn;
    return push(t, upperJoin);
}

void RowCondition::append(const RowCondition& other) {
    terms_.append(other.terms_);
    if (other.selection_)
        selection_ = other.selection_;
}

bool RowCondition::setSelection(const QString& keyColumn, const QString& openingValue,
                                const QString& memberColumn, const QStringList& memberValues) {
    if (!isIdentifier(keyColumn) || !isIdentifier(memberColumn) ||
        keyColumn.compare(memberColumn, Qt::CaseInsensitive) != 0)
        return false;
    if (memberValues.isEmpty()) {
        selection_.reset();
        return true;
    }
    Selection group;
    group.joiner = QStringLiteral("AND");
    Term opening;
    opening.column = keyColumn;
    bool isNumber = false;
    const qint64 n = openingValue.toLongLong(&isNumber);
    if (isNumber && QString::number(n) == openingValue) {
        opening.rhsKind = Term::Rhs::Integer;
        opening.integer = n;
    } else {
        opening.rhsKind = Term::Rhs::Text;
        opening.text = openingValue;
    }
    group.tests.append(opening);
    for (const QString& v : memberValues) {
        Term member;
        member.joiner = QStringLiteral("or");
        member.column = memberColumn;
        member.rhsKind = Term::Rhs::Text;
        member.text = v;
        group.tests.append(member);
    }
    return setSelectionGroup(group);
}

bool RowCondition::setSelectionGroup(const Selection& group) {
    if (group.tests.isEmpty())
        return false;
    for (const Term& t : group.tests) {
        if (t.isTrue || t.month || t.op != Op::Eq || t.rhsKind == Term::Rhs::Column)
            return false;
        if (!isIdentifier(t.column) || (!t.writtenColumn.isEmpty() && !isIdentifier(t.writtenColumn)))
            return false;
        if (t.column.compare(group.tests.first().column, Qt::CaseInsensitive) != 0)
            return false;
    }
    selection_ = group;
    return true;
}

void RowCondition::clearSelection() {
    selection_.reset();
}

bool RowCondition::isEmpty() const {
    return terms_.isEmpty() && !selection_;
}

QString RowCondition::renderTerm(const Term& t) {
    if (t.isTrue)
        return QStringLiteral("true");
    const QString col = t.writtenColumn.isEmpty() ? t.column : t.writtenColumn;
    QString s = t.month ? QStringLiteral("MONTH(") + col + u')' : col;
    // A word operator needs its blanks to stay a word.
    s += t.spaced || t.op == Op::Like ? u' ' + opText(t.op) + u' ' : opText(t.op);
    switch (t.rhsKind) {
    case Term::Rhs::Column:
        s += t.writtenRhsColumn.isEmpty() ? t.rhsColumn : t.writtenRhsColumn;
        break;
    case Term::Rhs::Integer:
        s += QString::number(t.integer);
        break;
    case Term::Rhs::Text:
        if (t.doubleQuoted) {
            QString v = t.text;
            v.replace(u'"', QStringLiteral("\"\""));
            s += u'"' + v + u'"';
        } else {
            s += quoteText(t.text);
        }
        break;
    }
    return s;
}

namespace {
QString joinerOr(const QString& joiner, const QString& fallback) {
    return joiner.isEmpty() ? fallback : joiner;
}
} // namespace

QString RowCondition::text() const {
    if (isEmpty())
        return {};
    QString s = QStringLiteral(" where ");
    for (qsizetype i = 0; i < terms_.size(); ++i) {
        if (i > 0)
            s += u' ' + joinerOr(terms_[i].joiner, QStringLiteral("and")) + u' ';
        s += renderTerm(terms_[i]);
    }
    if (selection_) {
        if (!terms_.isEmpty())
            s += u' ' + joinerOr(selection_->joiner, QStringLiteral("AND")) + u' ';
        s += u'(';
        for (qsizetype i = 0; i < selection_->tests.size(); ++i) {
            if (i > 0)
                s += u' ' + joinerOr(selection_->tests[i].joiner, QStringLiteral("or")) + u' ';
            s += renderTerm(selection_->tests[i]);
        }
        s += u')';
    }
    return s;
}

QString RowCondition::termsText() const {
    QString s;
    for (const Term& t : terms_)
        s += u' ' + joinerOr(t.joiner, QStringLiteral("and")) + u' ' + renderTerm(t);
    if (selection_) {
        s += u' ' + joinerOr(selection_->joiner, QStringLiteral("AND")) + QStringLiteral(" (");
        for (qsizetype i = 0; i < selection_->tests.size(); ++i) {
            if (i > 0)
                s += u' ' + joinerOr(selection_->tests[i].joiner, QStringLiteral("or")) + u' ';
            s += renderTerm(selection_->tests[i]);
        }
        s += u')';
    }
    return s;
}

QString RowCondition::termSql(const Term& t, QVariantList* binds) {
    if (t.isTrue)
        return QStringLiteral("TRUE");
    // "obsahuje" takes no account of letter case, as a user searching for a name expects (the
    // columns compare case-sensitively).
    if (t.op == Op::Like && t.rhsKind == Term::Rhs::Text) {
        if (binds)
            binds->append(QVariant(likeSqlPattern(t.text)));
        return QStringLiteral("LOWER(") + sqlIdentifier(t.column) +
               QStringLiteral(") LIKE LOWER(?) ESCAPE '!'");
    }
    QString s = t.month ? QStringLiteral("MONTH(") + sqlIdentifier(t.column) + u')' : sqlIdentifier(t.column);
    s += u' ' + opSql(t.op) + u' ';
    switch (t.rhsKind) {
    case Term::Rhs::Column:
        s += sqlIdentifier(t.rhsColumn);
        break;
    case Term::Rhs::Integer:
        s += u'?';
        if (binds)
            binds->append(QVariant::fromValue<qlonglong>(t.integer));
        break;
    case Term::Rhs::Text:
        s += u'?';
        if (binds)
            binds->append(QVariant(t.text));
        break;
    }
    return s;
}

QString RowCondition::termsSql() const {
    QString s;
    for (const Term& t : terms_)
        s += QStringLiteral(" AND ") + termSql(t, nullptr);
    if (selection_) {
        s += QStringLiteral(" AND (");
        for (qsizetype i = 0; i < selection_->tests.size(); ++i) {
            if (i > 0)
                s += QStringLiteral(" OR ");
            s += termSql(selection_->tests[i], nullptr);
        }
        s += u')';
    }
    return s;
}

QString RowCondition::whereSql() const {
    if (isEmpty())
        return {};
    // termsSql() starts with " AND "; the first join becomes WHERE.
    return QStringLiteral(" WHERE ") + termsSql().mid(5);
}

QVariantList RowCondition::binds() const {
    QVariantList values;
    for (const Term& t : terms_)
        termSql(t, &values);
    if (selection_)
        for (const Term& t : selection_->tests)
            termSql(t, &values);
    return values;
}

Result<RowCondition> RowCondition::parse(const QString& text, const QStringList& columns) {
    return Parser(text, columns).run(true);
}

Result<RowCondition> RowCondition::parseTerms(const QString& text, const QStringList& columns) {
    return Parser(text, columns).run(false);
}
