/* The statement grammar of the scenario language. The lexer (ScriptLexer) makes the
   tokens; the actions make one node per statement and one page break per run of blank
   and comment lines. */
%code requires {
#include "textscript/ParseContext.h"
}

%code top {
#include "textscript/ParseContext.h"
/* The overflow message keeps the name scenario writers know. */
#define YY_(Msgid) ::velmor::TextScript::ParserMessage(Msgid)
}

%define api.pure full
%define api.prefix {vs_}
%define api.value.type {int}
%parse-param {velmor::TextScript::ParseContext* ctx}
%lex-param {velmor::TextScript::ParseContext* ctx}

%code {
int vs_lex(VS_STYPE* value, velmor::TextScript::ParseContext* ctx);
void vs_error(velmor::TextScript::ParseContext* ctx, const char* message);
}

%token T_EOL T_COMMENT T_TEXT T_WORD T_AT T_JUNK
%token K_ONE K_ONECHAR K_GRP K_END K_NONE K_TEXT K_SEL K_PST K_PJP

/* A run of blank lines is one line of the program: after a blank line another blank
   line is always taken into the same run (shift), which makes the run maximal. */
%expect 2

%%

program: %empty
       | program line
       ;

line: statement
    | blanks { ctx->MakePageBreak(); }
    ;

blanks: blank
      | blanks blank
      ;

blank: T_EOL
     | T_COMMENT T_EOL
     ;

statement: T_TEXT T_EOL                  { ctx->MakeNode(1, 0, {$1}); }
         | T_AT T_WORD T_EOL             { ctx->MakeNode(14, 0, {$2}); }
         | K_ONE T_WORD T_EOL            { ctx->MakeNode($1, 0, {$2}); }
         | K_ONECHAR T_WORD T_EOL        { if (!ctx->MakeOneCharNode($1, $2)) YYABORT; }
         | K_GRP T_WORD T_EOL            { ctx->MakeNode($1, 0, {$2}); }
         | K_GRP T_WORD T_WORD T_EOL     { ctx->MakeNode($1, 0, {$2, $3}); }
         | K_END T_EOL                   { ctx->MakeNode($1, 0, {}); }
         | K_END T_WORD T_EOL            { ctx->MakeNode($1, 0, {$2}); }
         | K_NONE T_EOL                  { ctx->MakeNode($1, 0, {}); }
         | K_TEXT T_TEXT T_EOL           { ctx->MakeNode($1, 0, {$2}); }
         | K_SEL T_WORD T_TEXT T_EOL     { ctx->MakeNode($1, 0, {$2, $3}); }
         | K_PST T_WORD set_op T_WORD T_EOL
                                         { ctx->MakeNode($1, $3, {$2, $4}); }
         | K_PJP T_WORD compare_op T_WORD T_WORD T_EOL
                                         { ctx->MakeNode($1, $3, {$2, $4, $5}); }
         ;

set_op: '=' { $$ = '='; }
      | '+' { $$ = '+'; }
      | '-' { $$ = '-'; }
      ;

compare_op: '=' { $$ = '='; }
          | '<' { $$ = '<'; }
          | '>' { $$ = '>'; }
          ;

%%

int vs_lex(VS_STYPE* value, velmor::TextScript::ParseContext* ctx) {
    using velmor::TextScript::KeywordShape;
    using Type = velmor::TextScript::Token::Type;
    // After a lexer error the parser gets a token that fails it; the lexer's error is
    // what is reported.
    velmor::TextScript::Token token = ctx->NextToken();
    *value = 0;
    switch (token.type) {
    case Type::End: return VS_EOF;
    case Type::Eol: return T_EOL;
    case Type::Comment: return T_COMMENT;
    case Type::At: return T_AT;
    case Type::Text: *value = ctx->KeepText(); return T_TEXT;
    case Type::Word: *value = ctx->Keep(token.text); return T_WORD;
    case Type::Operator: *value = token.op; return token.op;
    case Type::Junk: return T_JUNK;
    case Type::Keyword: break;
    }
    *value = token.kind;
    switch (token.shape) {
    case KeywordShape::OneWord: return K_ONE;
    case KeywordShape::OneChar: return K_ONECHAR;
    case KeywordShape::Picture: return K_GRP;
    case KeywordShape::End: return K_END;
    case KeywordShape::None: return K_NONE;
    case KeywordShape::Text: return K_TEXT;
    case KeywordShape::Select: return K_SEL;
    case KeywordShape::SetVariable: return K_PST;
    case KeywordShape::Compare: return K_PJP;
    }
    return T_JUNK;
}

void vs_error(velmor::TextScript::ParseContext* ctx, const char* message) {
    ctx->SetParserError(message);
}

int velmor::TextScript::ParseContext::Parse() { return vs_parse(this); }
