/*
 * Answers attack, legality, mate, draw and check questions by testing bitboards instead of making
 * moves. AttackedBy does the core work and takes its occupancy apart from the bitboards, so
 * MoveIsLegal and SafeAfterEnPassant can ask about the board after a move by toggling squares and
 * briefly editing the enemy's piece bitboards, restoring them before they return. IsMate, and
 * IsDraw at fifty moves, generate into the owning thread's current ply list. Repetition checks
 * read the owner's undo records.
 */
#include "board/attacks.h"

#include "board/bitboard.h"
#include "board/movegen.h"
#include "search/records.h"

namespace {

// Pawn attackers are found with the other colour's pawn rays from sq, because a pawn of side
// attacks sq exactly where a pawn of the other colour on sq would attack. A slider on a ray counts
// when no square between it and sq is occupied.
inline int AttackedBy(const Position* pos, int sq, int side, Bitboard occupied) {
  const Bitboard* bb = pos->bb[side];
  if (bb[Pawn] & BB_PawnRays[side ^ 1][sq]) return 1;
  if (bb[Knight] & BB_KnightRays[sq]) return 1;
  if (bb[King] & BB_KingRays[sq]) return 1;
  for (Bitboard b = (bb[Bishop] | bb[Queen]) & BB_BishopRays[sq]; b; b = ClearLSB(b))
    if (!(BB_Between[LSB(b)][sq] & occupied)) return 1;
  for (Bitboard b = (bb[Rook] | bb[Queen]) & BB_RookRays[sq]; b; b = ClearLSB(b))
    if (!(BB_Between[LSB(b)][sq] & occupied)) return 1;
  return 0;
}

// Whether sq stands unattacked by the enemy once the pawn that side takes en
// passant on ep is gone; occupied already holds the capturing pawn's move.
inline int SafeAfterEnPassant(Position* pos, int side, int sq, int ep, Bitboard occupied) {
  const int enemy = side ^ 1;
  // The taken pawn stands one step behind ep; for White, ep c6 (42) gives 42 - 8 = 34, c5.
  const Bitboard victim = SquareBit(ep - pawn_dir[side]);
  pos->bb[enemy][Pawn] ^= victim;
  // Clearing only the occupancy is not enough, because the taken pawn's bitboard entry would still
  // count as an attacker.
  const int safe = !AttackedBy(pos, sq, enemy, occupied ^ victim);
  pos->bb[enemy][Pawn] ^= victim;
  return safe;
}

// ep when a pawn of the side to move can take there lawfully on this board,
// else no square: a double push that no pawn can answer changes nothing.
// Not through MoveIsLegal: one more caller of it would cost the move loops
// their inlined copy.
int UsableEp(Position* pos, int ep) {
  const int side = pos->side;
  // An ep square with no enemy pawn behind it is dropped.
  if (ep == NoSquare || pos->board[ep - pawn_dir[side]] != PieceCode(Pawn, side ^ 1)) return NoSquare;
  const int king = pos->list[side][King][0];
  const Bitboard occupied = (pos->bb[White][0] | pos->bb[Black][0]) ^ SquareBit(ep);
  for (Bitboard b = BB_PawnRays[side ^ 1][ep] & pos->bb[side][Pawn]; b; b = ClearLSB(b))
    if (SafeAfterEnPassant(pos, side, king, ep, occupied ^ SquareBit(LSB(b)))) return ep;
  return NoSquare;
}

}  // namespace

int SqAtakd(const Position* pos, int sq, int side) {
  return AttackedBy(pos, sq, side, pos->bb[White][0] | pos->bb[Black][0]);
}

int MoveIsLegal(Position* pos, int side, Move move) {
  if (move == NullMove) return 0;
  const int from = MoveFrom(move), to = MoveTo(move);
  const int enemy = side ^ 1;
  const int king = pos->list[side][King][0];
  int target = king;
  // A two-file king move is castling: start, passage ((4+6)/2 = f1 for e1g1) and destination are
  // tested against the board as it stands.
  if (from == king) {
    if (to == from + 2 || to == from - 2)
      return !SqAtakd(pos, from, enemy) && !SqAtakd(pos, to, enemy) && !SqAtakd(pos, (from + to) / 2, enemy);
    target = to;
  }
  // The enemy's bitboards lose a captured piece for the test; its type
  // bitboard matters because the attack test reads pieces by type.
  const Bitboard moved = SquareBit(from) | SquareBit(to);
  // When to holds a captured piece, this XOR clears it, so the capture branch sets it again.
  const Bitboard occupied = (pos->bb[White][0] | pos->bb[Black][0]) ^ moved;
  int legal;
  if (const int captured = pos->board[to]) {
    Bitboard& victims = pos->bb[enemy][PieceType(captured)];
    victims ^= SquareBit(to);
    legal = !AttackedBy(pos, target, enemy, occupied | SquareBit(to));
    victims ^= SquareBit(to);
  } else if (to == pos->ep && PieceType(pos->board[from]) == Pawn) {
    legal = SafeAfterEnPassant(pos, side, target, to, occupied);
  } else {
    legal = !AttackedBy(pos, target, enemy, occupied);
  }
  return legal;
}

void RemoveIllegalMoves(Position* pos, int side, MoveEntry* list) {
  MoveEntry* out = list;
  // out never passes list, so the compaction works in place.
  for (; list->move != EndOfList; list++)
    if (MoveIsLegal(pos, side, list->move)) *out++ = *list;
  out->move = EndOfList;
}

int InCheck(const Position* pos) { return SqAtakd(pos, pos->list[pos->side][King][0], pos->side ^ 1); }

int IsMate(Position* pos, int in_check) {
  GenerateAll(pos);
  const ThreadRecord* td = pos->owner;
  // This is the list GenerateAll has just filled at the current search ply.
  for (const MoveEntry* e = &td->moves[td->ply[td->search_ply].list_start]; e->move != EndOfList; e++)
    if (MoveIsLegal(pos, pos->side, e->move)) return 0;
  return in_check ? 1 : 2;
}

bool RepeatsEarlier(Position* pos, const UndoRecord& earlier) {
  return earlier.key == pos->key && earlier.castling == pos->castling &&
         UsableEp(pos, earlier.ep) == UsableEp(pos, pos->ep);
}

int IsDraw(Position* pos, int in_check, int occurrences) {
  // A repeat needs at least four reversible plies.
  if (pos->fifty < 4) return NoDraw;
  // At 100 plies a checkmate, or a stalemate, gives no fifty-move draw; either way the repetition
  // walk still follows.
  if (pos->fifty >= 100 && IsMate(pos, in_check) == 0) return DrawFifty;
  const ThreadRecord* td = pos->owner;
  const int u = td->game_ply;
  // Earlier positions with the same side to move lie 4, 6, 8... plies back, and none lies before
  // the last irreversible move. count starts at 1 for this position, so occurrences 3 needs two
  // matches.
  int stop = u - pos->fifty;
  if (stop < 0) stop = 0;
  int count = 1;
  for (int i = u - 4; i >= stop; i -= 2)
    if (RepeatsEarlier(pos, td->undo[i]) && ++count >= occurrences) return DrawRepetition;
  return NoDraw;
}

bool NoMatePossible(const Position* pos) {
  const Bitboard* w = pos->bb[White];
  const Bitboard* b = pos->bb[Black];
  if (w[Pawn] | b[Pawn] | w[Rook] | b[Rook] | w[Queen] | b[Queen]) return false;
  const Bitboard knights = w[Knight] | b[Knight], bishops = w[Bishop] | b[Bishop];
  if (PopCount(knights | bishops) <= 1) return true;
  // Without knights, bishops all on dark squares or all on light squares cannot mate.
  return !knights && (!(bishops & kDarkSquares) || !(bishops & ~kDarkSquares));
}

int GameDrawn(Position* pos) {
  if (NoMatePossible(pos)) return DrawNoMate;
  return IsDraw(pos, InCheck(pos), 3);
}

int GivesCheck(const Position* pos, Move move) {
  const int side = pos->side;
  const int from = MoveFrom(move), to = MoveTo(move);
  const int king = pos->list[side ^ 1][King][0];
  const Bitboard occupied = pos->bb[White][0] | pos->bb[Black][0];
  // A promotion is tested as the piece it becomes.
  const int type = (move & PromoMask) ? PromotedType(move) : PieceType(pos->board[from]);

  // Discovered checks need an own slider: bishops, rooks or queens by count.
  if (pos->msig[side] & 0xFFF00) {
    const Bitboard after = (occupied & ~SquareBit(from)) | SquareBit(to);
    const Bitboard* bb = pos->bb[side];
    Bitboard sliders = 0;
    if (BB_RookRays[king] & SquareBit(from)) sliders |= (bb[Rook] | bb[Queen]) & RookAttacks(king, after);
    if (BB_BishopRays[king] & SquareBit(from)) sliders |= (bb[Bishop] | bb[Queen]) & BishopAttacks(king, after);
    for (; sliders; sliders = ClearLSB(sliders))
      if (BB_Between[LSB(sliders)][king] & SquareBit(from)) return 2;
  }

  switch (type) {
    case Pawn:
      return (BB_PawnRays[side][to] & SquareBit(king)) != 0;
    case Knight:
      return (BB_KnightRays[to] & SquareBit(king)) != 0;
    case Bishop:
      return (BB_BishopRays[to] & SquareBit(king)) && !(BB_Between[to][king] & occupied);
    case Rook:
      return (BB_RookRays[to] & SquareBit(king)) && !(BB_Between[to][king] & occupied);
    case Queen:
      return ((BB_BishopRays[to] | BB_RookRays[to]) & SquareBit(king)) && !(BB_Between[to][king] & occupied);
    default:
      // Kings, including castling, never give direct check here.
      return 0;
  }
}
