; handwritten.asm: a PIC18 program as people write it by hand for gpasm, in absolute mode,
; with the long forms everywhere (CALL, GOTO, BTFSx + GOTO), for velkar-shorten to shorten:
;
;     velkar-shorten examples/handwritten.asm      # writes examples/handwritten.short.asm
;
; It checksums a table in program memory, runs a small state machine through a computed
; jump, and counts events; everything it computes ends in RAM, and it stops at Finish.

	list	p=18f452, r=dec
	include	<p18f452.inc>

	cblock	0x20
	sum, count, state, flags, steps, index, result
	endc

; Adds W to the checksum; a macro, so velkar-shorten leaves its CALL as written.
addsum	macro
	call	AddToSum
	endm

	org	0x0000
	goto	Start			; the reset vector

	org	0x0008
	goto	HighInterrupt		; never taken here: interrupts stay off

	org	0x0020
Start:
	clrf	sum
	clrf	count
	clrf	state
	clrf	flags
	clrf	steps
	movlb	1			; a bank select the next one overrides
	movlb	0
	call	ChecksumTable
	call	RunMachine
	call	CountBits
	btfss	STATUS, Z		; the last count was zero?
	goto	NotZero
	bsf	flags, 7
NotZero:
	btfsc	flags, 0		; a jump over one word
	goto	Skipped
	incf	result, f
Skipped:
	btfsc	flags, 1
	goto	$+6			; $-relative: the two words after it keep their size
	incf	result, f
	incf	result, f
	goto	Finish

; Sums the table's bytes into `sum`, through TBLPTR.
ChecksumTable:
	movlw	UPPER Table
	movwf	TBLPTRU
	movlw	HIGH Table
	movwf	TBLPTRH
	movlw	LOW Table
	movwf	TBLPTRL
	movlw	TableEnd - Table	; the table's size: its bytes keep their places
	movwf	count
SumLoop:
	tblrd*+
	movf	TABLAT, w
	addsum
	decfsz	count, f
	goto	SumLoop
	return

AddToSum:
	addwf	sum, f
	btfsc	STATUS, C
	incf	steps, f
	return

; Runs the state machine four steps: each state is an entry of a computed jump.
RunMachine:
	movlw	4
	movwf	index
MachineLoop:
	call	Step
	decfsz	index, f
	goto	MachineLoop
	return

Step:
	rlncf	state, w		; two bytes a BRA entry
	andlw	0x06
	addwf	PCL, f			; a computed jump: the entries keep their size
	bra	State0
	bra	State1
	bra	State2
	bra	State3
State0:	incf	state, f
	bsf	flags, 0
	return
State1:	incf	state, f
	bsf	flags, 1
	return
State2:	incf	state, f
	call	CountBits
	return
State3:	clrf	state
	return

; Counts the bits set in `sum` into `result`; Z is set when there are none.
CountBits:
	movff	sum, count
	clrf	result
	movlw	8
	movwf	steps
BitLoop:
	rrcf	count, f
	btfsc	STATUS, C
	incf	result, f
	decfsz	steps, f
	goto	BitLoop
	movf	result, f
	return

HighInterrupt:
	retfie	FAST

Finish:
	goto	Finish

Table:	db	0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC
TableEnd:

	end
